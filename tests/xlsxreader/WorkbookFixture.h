#pragma once

// Small workbooks made in code, written to a temporary file and read back through the
// library's exported C interface.

#include "tests/xlsxreader/ZipWriter.h"
#include "xlsxreader/Tabulon.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace tabulon_test
{

inline const char* kSheetNs =
    R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

inline std::string XmlDecl() { return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"; }

// A worksheet part holding `rows` (row elements) in its sheetData.
inline std::string SheetXml(const std::string& rows)
{
    return XmlDecl() + "<worksheet " + kSheetNs + "><dimension ref=\"A1\"/><sheetData>" + rows +
           "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
}

// A shared-string part holding `items` (si elements).
inline std::string SharedStringsXml(const std::string& items)
{
    return XmlDecl() + "<sst " + kSheetNs + " count=\"1\" uniqueCount=\"1\">" + items + "</sst>";
}

inline std::string PlainStrings(const std::vector<std::string>& texts)
{
    std::string items;
    for (const std::string& t : texts)
        items += "<si><t>" + t + "</t></si>";
    return SharedStringsXml(items);
}

struct SheetEntry
{
    std::string name;
    std::string rid;
    std::string part; // the member name; empty: no member
    std::string xml;
    std::string relTarget; // the relationship's target; empty: no relationship
};

class WorkbookBuilder
{
public:
    // A worksheet named `name`, stored as xl/worksheets/sheetN.xml with relationship rIdN.
    WorkbookBuilder& AddSheet(const std::string& name, const std::string& xml)
    {
        const std::string n = std::to_string(sheets_.size() + 1);
        return AddSheetEntry({name, "rId" + n, "xl/worksheets/sheet" + n + ".xml", xml,
                              "worksheets/sheet" + n + ".xml"});
    }
    WorkbookBuilder& AddSheetEntry(const SheetEntry& entry)
    {
        sheets_.push_back(entry);
        return *this;
    }
    WorkbookBuilder& SharedStrings(const std::string& xml)
    {
        sharedStrings_ = xml;
        return *this;
    }
    // An extra member written before the workbook's own parts.
    WorkbookBuilder& Member(const std::string& name, const std::string& data,
                            const MemberOptions& options = {})
    {
        extra_.push_back({name, data, options});
        return *this;
    }
    WorkbookBuilder& WorkbookXml(const std::string& xml)
    {
        workbookXml_ = xml;
        return *this;
    }
    WorkbookBuilder& WithoutRelationships()
    {
        relationships_ = false;
        return *this;
    }
    WorkbookBuilder& Prefix(const std::string& folder) // "" puts every part at the root
    {
        prefix_ = folder;
        return *this;
    }

    std::string Workbook() const
    {
        if (workbookXml_)
            return *workbookXml_;
        std::string xml = XmlDecl() + "<workbook " + kSheetNs + "><bookViews/><sheets>";
        for (const SheetEntry& s : sheets_)
            xml += "<sheet name=\"" + s.name + "\" sheetId=\"1\" r:id=\"" + s.rid + "\"/>";
        return xml + "</sheets></workbook>";
    }

    std::string Relationships() const
    {
        std::string xml = XmlDecl() +
                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (const SheetEntry& s : sheets_)
            if (!s.relTarget.empty())
                xml += "<Relationship Id=\"" + s.rid + "\" Type=\"http://schemas.openxmlformats.org/"
                       "officeDocument/2006/relationships/worksheet\" Target=\"" + s.relTarget + "\"/>";
        return xml + "</Relationships>";
    }

    // Every member written with `options`; with `zip64End`, the archive ends in ZIP64 records.
    std::string Build(const MemberOptions& options = {}, bool zip64End = false) const
    {
        ZipWriter zip;
        for (const auto& [name, data, memberOptions] : extra_)
            zip.Add(name, data, memberOptions);
        zip.Add("[Content_Types].xml", XmlDecl() + "<Types/>", options);
        zip.Add(Path("xl/workbook.xml"), Workbook(), options);
        if (relationships_)
            zip.Add(Path("xl/_rels/workbook.xml.rels"), Relationships(), options);
        if (!sharedStrings_.empty())
            zip.Add(Path("xl/sharedStrings.xml"), sharedStrings_, options);
        for (const SheetEntry& s : sheets_)
            if (!s.part.empty())
                zip.Add(Path(s.part), s.xml, options);
        return zip.Finish({}, std::nullopt, zip64End);
    }

private:
    std::string Path(const std::string& name) const
    {
        if (prefix_ == "xl/")
            return name;
        return prefix_ + name.substr(name.rfind('/') + 1);
    }

    struct Extra
    {
        std::string name, data;
        MemberOptions options;
    };
    std::vector<SheetEntry> sheets_;
    std::vector<Extra> extra_;
    std::string sharedStrings_;
    std::optional<std::string> workbookXml_;
    bool relationships_ = true;
    std::string prefix_ = "xl/";
};

// A file holding `bytes`, removed with the object.
class TempFile
{
public:
    explicit TempFile(const std::string& bytes, const std::string& suffix = ".xlsx")
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/tabulon_XXXXXX" + suffix;
        const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd < 0)
            throw std::runtime_error("mkstemps");
        close(fd);
        path_ = pattern;
        std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct Unload
{
    void operator()(TabulonWorkbook* workbook) const { UnloadXLSX_(workbook); }
};
using WorkbookPtr = std::unique_ptr<TabulonWorkbook, Unload>;

// Loads the workbook made of `bytes` through LoadXLSX_.
// error, when given, gets the errno LoadXLSX_ left (0 when it loaded).
inline WorkbookPtr LoadBytes(const std::string& bytes, int* error = nullptr)
{
    TempFile file(bytes);
    errno = 0;
    WorkbookPtr book(LoadXLSX_(file.Path().c_str()));
    if (error)
        *error = book ? 0 : errno;
    return book;
}

using Row = std::vector<std::u16string>;

inline Row Values(const TabulonRecord* record)
{
    Row row;
    for (int i = 0; i < GetValueCount_(record); ++i)
        row.emplace_back(GetValue_(record, i));
    return row;
}

inline std::vector<Row> Rows(const TabulonSheet* sheet)
{
    std::vector<Row> rows;
    for (int i = 0; i < GetRecordCount_(sheet); ++i)
        rows.push_back(Values(GetRecordByIndex_(sheet, i)));
    return rows;
}

inline std::vector<std::u16string> SheetNames(const TabulonWorkbook* workbook)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < GetSheetCount_(workbook); ++i)
        names.emplace_back(GetSheetName_(GetSheetByIndex_(workbook, i)));
    return names;
}

// The rows of the first sheet of the workbook made of `bytes`; `loaded` tells whether it loaded.
inline std::vector<Row> FirstSheetRows(const std::string& bytes, bool* loaded = nullptr)
{
    WorkbookPtr book = LoadBytes(bytes);
    if (loaded)
        *loaded = book != nullptr;
    return book ? Rows(GetSheetByIndex_(book.get(), 0)) : std::vector<Row>{};
}

// A one-sheet workbook of `rows`, with `strings` as its shared-string part when given.
inline std::string OneSheet(const std::string& rows, const std::string& strings = {},
                            const MemberOptions& options = {})
{
    WorkbookBuilder b;
    b.AddSheet("Sheet1", SheetXml(rows));
    if (!strings.empty())
        b.SharedStrings(strings);
    return b.Build(options);
}

} // namespace tabulon_test
