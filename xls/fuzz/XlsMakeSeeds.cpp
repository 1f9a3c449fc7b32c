// Writes seed inputs for the .xls fuzz targets: whole files and bare workbook streams of
// sheets written by our own writer, and the workbook streams of the .xls files named on the
// command line (the test fixtures made by other programs, which go into the file corpus as
// they are).
//   xls_fuzz_seeds <file-corpus> <stream-corpus> tests/xls/fixtures/*.xls
#include "xls/XlsCompoundFileReader.h"
#include "xls/XlsWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace
{

void Save(const QString& folder, const QByteArray& bytes)
{
    const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QList<XlsKit::Sheet> Sheets()
{
    XlsKit::Sheet small;
    small.rows = {{"이름", "전화번호"}, {"홍길동", "01012345678"}, {"", "010-1234-5678"}, {"x"}};
    XlsKit::Sheet split;
    for (int i = 0; i < 40; ++i)
        split.rows.append({QString(300, QChar(i % 2 ? 0xAC00 + i : 'a' + i % 26)), QString::number(i)});
    return {small, split};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <file-corpus> <stream-corpus> [file.xls ...]\n", argv[0]);
        return 2;
    }
    const QString files = QString::fromLocal8Bit(argv[1]);
    const QString streams = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(files);
    QDir().mkpath(streams);
    for (const XlsKit::Sheet& sheet : Sheets()) {
        Save(files, XlsKit::XlsWriter::BuildFile(sheet, nullptr));
        Save(streams, XlsKit::XlsWriter::BuildWorkbookStream(sheet, nullptr));
    }
    for (int i = 3; i < argc; ++i) {
        QFile in(QString::fromLocal8Bit(argv[i]));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        Save(files, bytes);
        XlsKit::CompoundFileReader compound;
        QByteArray stream;
        if (compound.Open(bytes, nullptr)
            && (compound.ReadStream(QStringLiteral("Workbook"), &stream, nullptr)
                || compound.ReadStream(QStringLiteral("Book"), &stream, nullptr)))
            Save(streams, stream);
    }
    return 0;
}
