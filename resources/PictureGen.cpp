// Draws the skin pictures of one edition and writes them, with the resource script that
// names them, for the build to pack into the edition's resource library:
//
//   quillon_picturegen <edition> <output folder> <font file>...
//
// Writes <NAME>.png for every picture and pictures.rc ("NAME RCDATA "NAME.png"" lines).
#include "resources/EditionTheme.h"
#include "resources/PictureCatalog.h"
#include "resources/PicturePainter.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

int fail(const QString& text)
{
    std::fprintf(stderr, "quillon_picturegen: %s\n", qPrintable(text));
    return 1;
}

// The Korean family of the CJK fonts given; fonts are loaded from files so that the
// pictures do not depend on what else the machine has installed.
QString loadFonts(const QStringList& files)
{
    QString family;
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0)
            continue;
        for (const QString& f : QFontDatabase::applicationFontFamilies(id))
            if (family.isEmpty() && f.endsWith(QLatin1String(" KR")))
                family = f;
    }
    return family;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return fail(QStringLiteral("usage: quillon_picturegen <edition> <output folder> <font file>..."));
    const EditionTheme theme = EditionTheme::ByKey(args.at(1));
    if (theme.dllName.isEmpty())
        return fail(QStringLiteral("unknown edition ") + args.at(1));
    const QString family = loadFonts(args.mid(3));
    if (family.isEmpty())
        return fail(QStringLiteral("no Korean font family in ") + args.mid(3).join(QLatin1Char(' ')));

    QDir out(args.at(2));
    if (!out.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("cannot make ") + args.at(2));
    const PicturePainter painter(theme, family);
    QByteArray script;
    for (const PictureLook& picture : PictureCatalog::All()) {
        const QString file = picture.name + QStringLiteral(".png");
        if (!painter.Paint(picture).save(out.filePath(file), "PNG"))
            return fail(QStringLiteral("cannot write ") + out.filePath(file));
        script += picture.name.toLatin1() + " RCDATA \"" + file.toLatin1() + "\"\n";
    }
    QSaveFile rc(out.filePath(QStringLiteral("pictures.rc")));
    if (!rc.open(QIODevice::WriteOnly) || rc.write(script) != script.size() || !rc.commit())
        return fail(QStringLiteral("cannot write pictures.rc"));
    return 0;
}
