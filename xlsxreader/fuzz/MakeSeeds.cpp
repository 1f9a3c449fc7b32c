// Writes the seed inputs of the two fuzz targets: tabulon_fuzz_seeds <corpus folder>
// makes <folder>/raw/seed-*, <folder>/parts/seed-* and <folder>/xml/seed-*.

#include "tests/xlsxreader/ZipWriter.h"
#include "xlsxreader/fuzz/FuzzEntries.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

using namespace tabulon_fuzz;

namespace
{
// Namespace attributes, starting with a space so that they follow an element name directly;
// Workbook, Sheet and Strings all use them.
const std::string kNs = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

std::string Workbook(const std::string& sheets) { return "<?xml version=\"1.0\"?><workbook" + kNs + "><sheets>" + sheets + "</sheets></workbook>"; }
std::string Sheet(const std::string& rows) { return "<worksheet" + kNs + "><sheetData>" + rows + "</sheetData></worksheet>"; }
std::string Strings(const std::string& items) { return "<sst" + kNs + ">" + items + "</sst>"; }
// Two relationships to the same sheet part, one with a relative target and one with a target from
// the archive's root. The two-sheet workbook names rId1 and rId2, so both of its sheets lead to
// sheet1.xml.
const std::string kRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="t" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="t" Target="/xl/worksheets/sheet1.xml"/></Relationships>)";

void Write(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode, so the option byte, the NUL separators and the archive bytes are written
    // unchanged.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tabulon_fuzz_seeds <corpus folder>\n";
        // Returns before any folder is made.
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // create_directories also makes the root, and does nothing for a folder that already exists.
    std::filesystem::create_directories(root / "raw");
    std::filesystem::create_directories(root / "parts");
    std::filesystem::create_directories(root / "xml");

    const std::string one = Workbook(R"(<sheet name="Data" sheetId="1" r:id="rId1"/>)");
    const std::string two = Workbook(R"(<sheet name="A" sheetId="1" r:id="rId1"/><sheet name="&#xD55C;" sheetId="2" r:id="rId2"/>)");
    const std::string strings = Strings(R"(<si><t>plain</t></si><si><r><t>ru</t></r><r><rPr/><t xml:space="preserve">ns </t></r><rPh><t>x</t></rPh></si><si><t/></si>)");
    // Each entry becomes one seed for every option set.
    const std::vector<std::string> sheets = {
        Sheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c><c r="D1"><v>3.5</v></c></row>)"),
        Sheet(R"(<row r="2"><c r="AB2" t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c r="XFD2"><f>1</f><v>1</v></c></row><row/>)"),
        Sheet(R"(<row><c r="A1" t="inlineStr"><is><r><t>in</t></r><t>line</t></is></c><c><v>&lt;&#x1F600;&amp;</v></c><c r="B1" t="str"><v><![CDATA[a]]></v></c></row>)"),
        Sheet("<row><c r=\"A1\" t=\"str\"><v>\xED\x95\x9C\xFF\xC3(</v></c></row>"),
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><!-- c --><chartsheet" + kNs + "/>",
        // Plain rows: attributes spaced and quoted either way, empty cells and values, formulas.
        Sheet("\n <row r='1' spans=\"1:3\" >\n  <c r=\"A1\" s='2' t=\"s\" ><v >1</v ></c>\n  <c r=\"B1\"/><c r=\"C1\"><f t=\"shared\" si=\"0\"/><v/></c>"
              "<c r=\"E1\"><f>SUM(A1:B1)</f><v>&amp;2</v><v>9</v></c></row><row r=\"2\"/>"
              "<row><c t=\"inlineStr\"><is><t xml:space=\"preserve\"> a&#10;b </t><t/></is></c><c t='n'><v>1e3</v></c></row>"),
    };

    int n = 0;
    // Bit sets of PartOptions, for example 13 = deflate + relationships + flat, and 51 = deflate +
    // data descriptors + ZIP64 + ZIP64 end. Eight sets times six sheets make seed-0 to seed-47.
    for (std::uint8_t options : {0, 1, 3, 5, 13, 7, 17, 51})
        for (const std::string& sheet : sheets)
        {
            // Six sheets per option set is an even count, so n has the same parity as the sheet's
            // index. Odd-indexed sheets therefore always get the two-sheet workbook.
            const std::string input = PartsInput(options, n % 2 ? two : one, strings, sheet, kRels);
            const std::string name = "seed-" + std::to_string(n++);
            Write(root / "parts" / name, input);
            // The raw seed is the archive that ReadParts would build from the same input, so the
            // two targets start from the same workbook.
            Write(root / "raw" / name, PackParts(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
            // The first byte sets ScanXml's piece size as byte % 64 + 1. n has already been
            // incremented, so seed-0 gets 7, a piece of 8.
            Write(root / "xml" / name, std::string(1, static_cast<char>(n * 7)) + sheet);
        }
    // These bytes give pieces of 6 and 3.
    Write(root / "xml" / "seed-strings", std::string(1, '\x05') + strings);
    Write(root / "xml" / "seed-rels", std::string(1, '\x02') + kRels);
    // A raw seed made by tabulon_test::Gzip from the one-sheet workbook part rather than by
    // PackParts.
    Write(root / "raw" / "seed-gzip", tabulon_test::Gzip(one, std::string("workbook.xml"), "ex", std::string("c")));
    return 0;
}
