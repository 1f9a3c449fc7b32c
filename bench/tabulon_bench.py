#!/usr/bin/python3
"""Tabulon against openpyxl's read-only mode on one generated workbook.

Generates a workbook of ROWS x COLS cells (half shared strings, half numbers), reads every
cell with Tabulon (the tabulon_read program, through the library's exported interface) and
with openpyxl (load_workbook(read_only=True), iter_rows(values_only=True)), and prints both
times, their ratio and Tabulon's peak memory.

    /usr/bin/python3 bench/tabulon_bench.py [--build BUILD_DIR] [--rows 100000] [--cols 10] [--keep FILE]

Needs a build with the benches (cmake --build BUILD_DIR --target tabulon tabulon_read) and
python3-openpyxl.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time
import zipfile
from xml.sax.saxutils import escape

NS = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
CITIES = ["서울", "부산", "인천", "대구", "대전", "광주", "울산", "수원", "Seoul", "Busan"]


def column_name(i):
    name = ""
    i += 1
    while i:
        i, rem = divmod(i - 1, 26)
        name = chr(65 + rem) + name
    return name


def generate(path, rows, cols):
    """Writes the workbook: even columns shared strings, odd columns numbers."""
    rng = random.Random(4)
    strings, index = [], {}

    def shared(text):
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return index[text]

    letters = [column_name(c) for c in range(cols)]
    parts = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet {NS}>'
             f'<dimension ref="A1:{letters[-1]}{rows}"/><sheetData>']
    for r in range(1, rows + 1):
        cells = []
        for c in range(cols):
            ref = f"{letters[c]}{r}"
            kind = c % 4
            if c % 2 == 0:
                if kind == 0:
                    text = f"고객 {r:06d}"
                else:
                    text = f"{CITIES[rng.randrange(len(CITIES))]} {rng.randrange(100)}-{c}"
                cells.append(f'<c r="{ref}" t="s"><v>{shared(text)}</v></c>')
            elif kind == 1:
                cells.append(f'<c r="{ref}"><v>{rng.randrange(10**9)}</v></c>')
            else:
                cells.append(f'<c r="{ref}" s="1"><v>{rng.random() * 1e6:.6f}</v></c>')
        parts.append(f'<row r="{r}" spans="1:{cols}">{"".join(cells)}</row>')
    parts.append("</sheetData></worksheet>")
    sheet = "".join(parts)

    sst = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           f'<sst {NS} count="{len(strings)}" uniqueCount="{len(strings)}">']
    sst.extend(f"<si><t>{escape(s)}</t></si>" for s in strings)
    sst.append("</sst>")

    members = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
            '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
            '</Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>',
        "xl/workbook.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook {NS}>'
            '<sheets><sheet name="고객목록" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
            '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
            '</Relationships>',
        "xl/styles.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<styleSheet {NS}>'
            '<numFmts count="1"><numFmt numFmtId="164" formatCode="0.000000"/></numFmts>'
            '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
            '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
            '<borders count="1"><border/></borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
            '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
            '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
            '</styleSheet>',
        "xl/sharedStrings.xml": "".join(sst),
        "xl/worksheets/sheet1.xml": sheet,
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in members.items():
            z.writestr(name, text.encode("utf-8"))
    return len(strings), len(sheet)


def run_tabulon(reader, path):
    start = time.perf_counter()
    out = subprocess.run([reader, path], check=True, capture_output=True, text=True).stdout
    wall = time.perf_counter() - start
    fields = dict(item.split("=") for item in out.split())
    return fields, wall


def run_openpyxl(path):
    try:
        import openpyxl
    except ImportError:
        sys.exit("openpyxl is missing: apt-get install python3-openpyxl, run with /usr/bin/python3")
    start = time.perf_counter()
    cpu = time.process_time()
    book = openpyxl.load_workbook(path, read_only=True)
    cells = nonempty = 0
    for sheet in book.worksheets:
        for row in sheet.iter_rows(values_only=True):
            for value in row:
                cells += 1
                nonempty += value is not None and value != ""
    book.close()
    return time.perf_counter() - start, time.process_time() - cpu, cells, nonempty


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.environ.get("BUILD_DIR", os.path.join(root, "build")))
    parser.add_argument("--rows", type=int, default=100_000)
    parser.add_argument("--cols", type=int, default=10)
    parser.add_argument("--keep", help="write the workbook here and keep it")
    args = parser.parse_args()

    reader = os.path.join(args.build, "bin", "tabulon_read")
    if not os.access(reader, os.X_OK):
        sys.exit(f"{reader} is missing: cmake --build {args.build} --target tabulon tabulon_read")

    folder = tempfile.mkdtemp(prefix="tabulon_bench_")
    path = args.keep or os.path.join(folder, "bench.xlsx")
    start = time.perf_counter()
    unique, sheet_bytes = generate(path, args.rows, args.cols)
    print(f"workbook: {args.rows} rows x {args.cols} columns, {unique} shared strings, "
          f"sheet part {sheet_bytes / 1e6:.1f} MB, file {os.path.getsize(path) / 1e6:.1f} MB "
          f"(made in {time.perf_counter() - start:.1f} s)")

    tabulon, tabulon_wall = run_tabulon(reader, path)
    tabulon_time = float(tabulon["load_s"]) + float(tabulon["walk_s"])
    tabulon_cpu = float(tabulon["cpu_s"])
    openpyxl_time, openpyxl_cpu, cells, nonempty = run_openpyxl(path)
    if not args.keep:
        os.remove(path)
        os.rmdir(folder)

    print(f"tabulon : {tabulon_time:.3f} s (load {float(tabulon['load_s']):.3f} s, read "
          f"{float(tabulon['walk_s']):.3f} s; process {tabulon_wall:.3f} s, CPU {tabulon_cpu:.3f} s), "
          f"{tabulon['cells']} cells, peak memory {tabulon['peak_rss_mb']} MB")
    print(f"openpyxl: {openpyxl_time:.3f} s (read-only; CPU {openpyxl_cpu:.3f} s), {cells} cells")
    if int(tabulon["nonempty"]) != nonempty:
        sys.exit(f"the readers disagree: tabulon read {tabulon['nonempty']} non-empty cells, "
                 f"openpyxl {nonempty}")
    print(f"ratio   : Tabulon is {openpyxl_time / tabulon_time:.1f}x faster than openpyxl read-only "
          f"({openpyxl_cpu / tabulon_cpu:.1f}x in CPU time); target 10x, peak memory under 400 MB")


if __name__ == "__main__":
    main()
