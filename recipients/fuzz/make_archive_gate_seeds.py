#!/usr/bin/env python3
"""Writes the seed corpus of the archive gate's fuzz target (fuzz_archive_gate):

    python3 recipients/fuzz/make_archive_gate_seeds.py recipients/fuzz/corpus/archive_gate

Small archives, each a way of listing members that the gate reads: honest ones as Python's
zipfile writes them (deflated, with data descriptors, with ZIP64 local extras), and records made
by hand where the headers disagree, where bytes stand in front, or where a ZIP64 end record
locates the directory. The member data is never inflated by the gate, so it is a few bytes.
"""
import io
import os
import struct
import sys
import zipfile

GIB = 1 << 30


def local_header(name, method, csize, usize, extra=b""):
    return struct.pack("<IHHHIIIIHH", 0x04034B50, 20, 0, method, 0, 0, csize, usize,
                       len(name), len(extra)) + name + extra


def central_header(name, method, csize, usize, offset, extra=b""):
    return struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, csize, usize,
                       len(name), len(extra), 0, 0, 0, 0, offset) + name + extra


def zip64_block(*values):
    return struct.pack("<HH", 1, 8 * len(values)) + b"".join(struct.pack("<Q", v) for v in values)


def end_records(count, size, offset, zip64_at=None):
    out = b""
    if zip64_at is not None:
        out += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, offset)
        out += struct.pack("<IIQI", 0x07064B50, 0, zip64_at, 1)
        count, size, offset = 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF
    return out + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, size, offset, 0)


def archive(members, front=b"", zip64_end=False):
    """members: (name, method, data, local sizes, central sizes, central ZIP64)."""
    body, directory = b"", b""
    for name, method, data, local, central, central64 in members:
        if central64:
            directory += central_header(name, method, 0xFFFFFFFF, 0xFFFFFFFF, len(body),
                                        zip64_block(central[1], central[0]))
        else:
            directory += central_header(name, method, central[0], central[1], len(body))
        body += local_header(name, method, local[0], local[1]) + data
    tail = end_records(len(members), len(directory), len(body),
                       len(body) + len(directory) if zip64_end else None)
    return front + body + directory + tail


def trailing_end_record(members, claims):
    """An honest archive whose end record's comment holds a directory of claims and a second end
    record, whose own comment runs past the file: Python's zipfile reads that directory."""
    body, directory = b"", b""
    for name, method, data, local, central, _ in members:
        directory += central_header(name, method, central[0], central[1], len(body))
        body += local_header(name, method, local[0], local[1]) + data
    trailing = b"".join(central_header(name, method, central[0], central[1], 0)
                        for name, method, _, _, central, _ in claims)
    first = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(directory),
                        len(body), len(trailing) + 22)
    last = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(claims), len(claims), len(trailing),
                       len(body), 0xFFFF)
    return body + directory + first + trailing + last


def python_zip(**options):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as book:
        for name, text in (("[Content_Types].xml", "<Types/>"), ("xl/workbook.xml", "<workbook/>"),
                           ("xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>")):
            with book.open(name, "w", **options) as member:
                member.write(text.encode())
    return buffer.getvalue()


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek back in, so it writes data descriptors."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def python_zip_with_descriptors():
    stream = Unseekable()
    with zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED) as book:
        book.writestr("xl/workbook.xml", "<workbook/>")
        book.writestr("xl/worksheets/sheet1.xml", "<worksheet/>")
    return bytes(stream.data)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    data = b"Z" * 32
    sheet = b"xl/worksheets/sheet1.xml"
    honest = (sheet, 8, data, (32, 4096), (32, 4096), False)
    claims = (sheet, 8, data, (32, 4096), (32, 2 * GIB), False)
    claims64 = (sheet, 8, data, (32, 4096), (32, 2 * GIB), True)
    bomb = (sheet, 8, data, (32, 2 * GIB), (32, 2 * GIB), False)
    stored = (b"a.txt", 0, data, (32, 32), (32, 32), False)
    seeds = {
        "honest.zip": python_zip(),
        "zip64-local.zip": python_zip(force_zip64=True),
        "descriptors.zip": python_zip_with_descriptors(),
        "central-claims.zip": archive([stored, claims]),
        "central-zip64-claims.zip": archive([claims64], zip64_end=True),
        "stray-front.zip": archive([stored, bomb], front=b"\x7f\x00\x13\x37"),
        "stray-front-zip64-end.zip": archive([honest], front=b"\x7f\x00\x13\x37", zip64_end=True),
        "comment-signature.zip": archive([honest])[:-2] + struct.pack("<H", 22) + b"PK\x05\x06" + bytes(18),
        "trailing-end-record.zip": trailing_end_record([honest], [claims]),
        "not-a-zip.txt": b"not a zip",
    }
    for name, bytes_ in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bytes_)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "recipients/fuzz/corpus/archive_gate")
