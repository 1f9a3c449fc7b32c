#!/usr/bin/python3
"""Tabulon side by side with the inflate floor and its peers, on generated workbooks.

For each workbook (100,000 x 10 with shared strings, the same with inline strings, and with
--million the 1,000,000 x 10 one) it times:
  - floor:    inflate_floor, a plain C program that only inflates every member with zlib;
  - tabulon:  tabulon_read, every cell read through the library's exported interface
              (the load plus the walk; its peak memory too);
  - openpyxl: load_workbook(read_only=True), every value of iter_rows(values_only=True);
  - SheetJS and exceljs' streaming reader (bench/tabulon_peers.js), when npm can install them
    into the bench's cache folder outside the checkout, $XDG_CACHE_HOME/quillon-bench/node
    (~/.cache/... by default; skipped with a note otherwise).
The floor and Tabulon run --runs times in turns; each peer runs once. Against the floor,
Tabulon's ratio is the median of the ratios of runs made one right after the other (on a busy
machine the load drifts between runs far more than within a pair); a peer's ratio is its time
over Tabulon's median time. It prints the times, the ratios against the goals (Tabulon within
2.0x of the floor, at least 20x faster than openpyxl read-only, the million rows under 1 GB)
and the machine's load, which the times depend on.

    /usr/bin/python3 bench/tabulon_bench.py [--build BUILD_DIR] [--runs 9] [--million]
        [--million-peers] [--no-peers] [--workdir DIR]

Needs a build with the benches (cmake --build BUILD_DIR --target tabulon tabulon_read
inflate_floor), python3-openpyxl, and for SheetJS and exceljs node and npm.
"""
import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, "bench")
PEERS = {"SheetJS": ("sheetjs", "xlsx@0.18.5"), "exceljs": ("exceljs", "exceljs@4.4.0")}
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


def generate(path, rows, cols, inline=False):
    """Writes the workbook: even columns texts (shared or inline), odd columns numbers."""
    rng = random.Random(4)
    strings, index = [], {}

    def text_cell(ref, text):
        if inline:
            return f'<c r="{ref}" t="inlineStr"><is><t>{escape(text)}</t></is></c>'
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return f'<c r="{ref}" t="s"><v>{index[text]}</v></c>'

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
                cells.append(text_cell(ref, text))
            elif kind == 1:
                cells.append(f'<c r="{ref}"><v>{rng.randrange(10**9)}</v></c>')
            else:
                cells.append(f'<c r="{ref}" s="1"><v>{rng.random() * 1e6:.6f}</v></c>')
        parts.append(f'<row r="{r}" spans="1:{cols}">{"".join(cells)}</row>')
    parts.append("</sheetData></worksheet>")

    members = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            + ('' if inline else
               '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>')
            + '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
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
            + ('' if inline else
               '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>')
            + '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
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
        "xl/worksheets/sheet1.xml": "".join(parts),
    }
    if not inline:
        sst = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               f'<sst {NS} count="{len(strings)}" uniqueCount="{len(strings)}">']
        sst.extend(f"<si><t>{escape(s)}</t></si>" for s in strings)
        sst.append("</sst>")
        members["xl/sharedStrings.xml"] = "".join(sst)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in members.items():
            z.writestr(name, text.encode("utf-8"))


def fields(output):
    return dict(item.split("=", 1) for item in output.split())


def run_floor(floor, path):
    out = subprocess.run([floor, path], check=True, capture_output=True, text=True).stdout
    return float(fields(out)["seconds"])


def run_tabulon(reader, path):
    out = fields(subprocess.run([reader, path], check=True, capture_output=True, text=True).stdout)
    return float(out["load_s"]) + float(out["walk_s"]), out


def run_openpyxl(path):
    import openpyxl
    start = time.perf_counter()
    book = openpyxl.load_workbook(path, read_only=True)
    nonempty = 0
    for sheet in book.worksheets:
        for row in sheet.iter_rows(values_only=True):
            for value in row:
                nonempty += value is not None and value != ""
    book.close()
    return time.perf_counter() - start, nonempty


def peer_prefix():
    """Where npm installs the node peers: a cache folder of the user's, never the checkout."""
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, "quillon-bench", "node")


def install_peers():
    """The node peers usable from the cache folder, installing them there when missing: a
    list of names, and a note for each one left out."""
    node, npm = shutil.which("node"), shutil.which("npm")
    if not node or not npm:
        return [], ["SheetJS and exceljs skipped: node or npm is not installed"]
    prefix = peer_prefix()
    modules = os.path.join(prefix, "node_modules")
    missing = [package for _, (_, package) in PEERS.items()
               if not os.path.isdir(os.path.join(modules, package.split("@")[0]))]
    if missing:
        try:
            os.makedirs(prefix, exist_ok=True)
            subprocess.run([npm, "install", "--no-save", "--no-package-lock", "--no-audit", "--no-fund",
                            "--prefix", prefix] + missing, check=True, capture_output=True, text=True,
                           timeout=600)
        except (subprocess.SubprocessError, OSError) as error:
            return [], [f"SheetJS and exceljs skipped: npm could not install them ({error})"]
    return list(PEERS), []


def run_peer(name, path):
    # The script lies in the checkout; node finds the peers in the cache folder through NODE_PATH.
    env = dict(os.environ, NODE_PATH=os.path.join(peer_prefix(), "node_modules"))
    out = subprocess.run(["node", os.path.join(BENCH, "tabulon_peers.js"), PEERS[name][0], path],
                         check=True, capture_output=True, text=True, timeout=1800, env=env).stdout
    result = json.loads(out)
    return result["seconds"], result["nonempty"]


def load_line():
    one, five, fifteen = os.getloadavg()
    return f"load {one:.1f} / {five:.1f} / {fifteen:.1f} (1 / 5 / 15 min) on {os.cpu_count()} cores"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.environ.get("BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--runs", type=int, default=9, help="runs of the floor and Tabulon")
    parser.add_argument("--million", action="store_true", help="also the 1,000,000 x 10 workbook")
    parser.add_argument("--million-peers", action="store_true",
                        help="run the peers on the million rows too (minutes each)")
    parser.add_argument("--no-peers", action="store_true", help="only the floor and Tabulon")
    parser.add_argument("--workdir", help="keep the generated workbooks here and reuse them")
    args = parser.parse_args()

    reader = os.path.join(args.build, "bin", "tabulon_read")
    floor = os.path.join(args.build, "bin", "inflate_floor")
    for program in (reader, floor):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} is missing: cmake --build {args.build} --target tabulon tabulon_read inflate_floor")
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        sys.exit("openpyxl is missing: apt-get install python3-openpyxl, run with /usr/bin/python3")

    peers, notes = ([], ["peers skipped (--no-peers)"]) if args.no_peers else install_peers()
    workdir = args.workdir or tempfile.mkdtemp(prefix="tabulon_bench_")
    os.makedirs(workdir, exist_ok=True)
    books = [("100k x 10, shared strings", 100_000, False, True),
             ("100k x 10, inline strings", 100_000, True, True)]
    if args.million:
        books.append(("1M x 10, shared strings", 1_000_000, False, args.million_peers))

    print(f"machine: {load_line()} at the start")
    for note in notes:
        print(note)
    results = []
    for title, rows, inline, with_peers in books:
        path = os.path.join(workdir, f"bench_{rows}_{'inline' if inline else 'shared'}.xlsx")
        if not os.path.exists(path):
            generate(path, rows, 10, inline)
        floors, tabulons, peak = [], [], 0.0
        for _ in range(args.runs):
            floors.append(run_floor(floor, path))
            seconds, tabulon = run_tabulon(reader, path)
            tabulons.append(seconds)
            peak = max(peak, float(tabulon["peak_rss_mb"]))
        row = {"title": title, "mb": os.path.getsize(path) / 1e6, "floor": min(floors),
               "tabulon": min(tabulons), "median": statistics.median(tabulons),
               "ratio": statistics.median(t / f for f, t in zip(floors, tabulons)), "peak": peak, "peers": {}}
        if with_peers:
            for name, run in [("openpyxl", run_openpyxl)] + [(p, lambda f, p=p: run_peer(p, f)) for p in peers]:
                seconds, nonempty = run(path)
                if nonempty != int(tabulon["nonempty"]):
                    sys.exit(f"{name} read {nonempty} non-empty cells of {title}, Tabulon {tabulon['nonempty']}")
                row["peers"][name] = seconds
        results.append(row)
        print(f"{title} ({row['mb']:.1f} MB file, {tabulon['cells']} cells): floor best {row['floor']:.3f} s, "
              f"Tabulon best {row['tabulon']:.3f} s, median {row['median']:.3f} s "
              f"({row['ratio']:.2f}x the floor), peak {row['peak']:.0f} MB"
              + "".join(f"; {name} {s:.2f} s ({s / row['median']:.0f}x Tabulon)" for name, s in row["peers"].items()))
    if not args.workdir:
        shutil.rmtree(workdir)

    print(f"machine: {load_line()} at the end")
    print("goals: Tabulon within 2.0x of the floor, at least 20x faster than openpyxl read-only, "
          "the million rows under 1 GB")
    for row in results:
        verdicts = [f"{row['ratio']:.2f}x the floor ({'met' if row['ratio'] <= 2.0 else 'NOT met'})"]
        if "openpyxl" in row["peers"]:
            ratio = row["peers"]["openpyxl"] / row["median"]
            verdicts.append(f"{ratio:.0f}x openpyxl ({'met' if ratio >= 20 else 'NOT met'})")
        if row["title"].startswith("1M"):
            verdicts.append(f"peak {row['peak']:.0f} MB ({'met' if row['peak'] < 1000 else 'NOT met'})")
        print(f"  {row['title']}: " + ", ".join(verdicts))


if __name__ == "__main__":
    main()
