#pragma once

// Small spreadsheet files made in code for the reading tests.

#include "recipients/Addressgridmodel.h"
#include "tests/xlsxreader/WorkbookFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <cerrno>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace sheets_test
{

// The name and the phone of every row of the address grid, as an import left them.
inline QList<QStringList> GridRows(const AddressGridModel& grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        rows.append({grid.Cell(r, 0), grid.Cell(r, 1)});
    return rows;
}

inline QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

// An inline-string cell; Tabulon reads it like a shared string.
inline std::string Cell(const std::string& ref, const std::string& text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A one-sheet .xlsx whose rows hold the given texts (columns A, B, ...).
inline QByteArray XlsxBytes(const std::vector<std::vector<std::string>>& rows,
                            const std::string& sheetName = "Sheet1")
{
    std::string xml;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const std::string n = std::to_string(r + 1);
        xml += "<row r=\"" + n + "\">";
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                xml += Cell(std::string(1, char('A' + c)) + n, rows[r][c]);
        xml += "</row>";
    }
    tabulon_test::WorkbookBuilder builder;
    builder.AddSheet(sheetName, tabulon_test::SheetXml(xml));
    const std::string bytes = builder.Build();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// A one-sheet .xlsx of a few hundred kilobytes whose sheet inflates to `blankBytes` of blanks
// between its tags: a workbook that is hostile to whatever reads it whole.
inline QByteArray InflatingXlsxBytes(std::size_t blankBytes)
{
    const std::vector<std::pair<std::string, std::size_t>> pieces = {
        {"<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>", 1},
        {" ", blankBytes},
        {"</sheetData></worksheet>", 1}};
    tabulon_test::MemberOptions sheet;
    sheet.payload = tabulon_test::DeflatePieces(pieces);
    std::size_t size = 0;
    for (const auto& [piece, count] : pieces)
        size += piece.size() * count;
    sheet.uncompressedSize = static_cast<std::uint32_t>(size);
    tabulon_test::WorkbookBuilder builder;
    builder.AddSheetEntry({"Sheet1", "rId1", "", "", "worksheets/sheet1.xml"});
    builder.Member("xl/worksheets/sheet1.xml", "", sheet);
    const std::string bytes = builder.Build();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// An executable shell script.
// The file's bytes; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the process ends, or has ended already: waited for on its end, at most a minute.
inline bool ProcessEnds(pid_t pid)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd watched{fd, POLLIN, 0};
    const bool ended = ::poll(&watched, 1, 60000) == 1;
    ::close(fd);
    return ended;
}

// The peak of this process's resident memory in KiB (-1 when unknown).
inline qint64 PeakMemoryKiB()
{
    for (const QByteArray& line : ReadAll(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Starts the peak afresh from the memory resident now, and gives it.
inline qint64 ResetPeakMemoryKiB()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return PeakMemoryKiB();
}

inline QString WriteScript(const QString& path, const QByteArray& body)
{
    if (WriteFile(path, "#!/bin/sh\n" + body + "\n").isEmpty())
        return {};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Collects what the debug logger writes while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("quillon=true"));
        m_previous = qInstallMessageHandler(&LogCapture::Handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    int Count(const QString& text) const
    {
        int n = 0;
        for (const QString& line : s_lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    const QStringList& Lines() const { return s_lines; }

private:
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text) { s_lines.append(text); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace sheets_test
