/*
 * Build lays out one resource section in two passes. The first computes section-relative offsets
 * in this order: the root directory, one type directory per distinct type, one name directory per
 * resource, a 16-byte data entry per language, the name strings, and the 4-aligned data. The
 * second pass writes those structures into a zero-filled buffer, fills a 0x200-byte block of DOS,
 * PE, COFF and optional headers plus a single section header, and appends the section. Layout
 * reports the header positions as file offsets and the directory positions as section-relative
 * offsets; tests add Layout::rsrc to the latter to reach the bytes. RcData is a shortcut for a
 * named, single-language RCDATA resource.
 */
#pragma once

// Builds small PE files (PE32 or PE32+) holding a resource section, for the reader's tests
// and fuzz seeds. One section ".rsrc" at RVA 0x1000, file offset 0x200.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace pefixture {

struct Resource
{
    QString name;                // empty: addressed by the number id
    // Used only when name is empty; a named resource is keyed by its string and the id is not
    // written.
    std::uint16_t id = 0;
    std::uint32_t type = 10;     // RT_RCDATA
    // An empty list still gets a name directory, with zero entries and no data entry.
    QList<QByteArray> languages; // data of each language, in directory order
};

// Where the builder put things, as file offsets, for tests that damage one field.
struct Layout
{
    // The value written at 0x3C as the PE header's offset.
    std::uint32_t peOffset = 0x40;
    // Four bytes past peOffset, after the "PE\0\0" signature.
    std::uint32_t coff = 0x44;
    // Twenty bytes past coff, the size of the COFF header.
    std::uint32_t optional = 0x58;
    // Filled by Build: optional plus the optional header's size, 224 or 240.
    std::uint32_t sectionTable = 0;
    std::uint32_t resourceDirEntry = 0; // data directory 2 (RVA, size)
    // Equals the size of the header block in Build, so the section's raw data starts right after
    // the headers.
    std::uint32_t rsrc = 0x200;         // resource section
    QList<std::uint32_t> typeDirs;      // per type, section-relative
    QList<std::uint32_t> nameDirs;      // per resource
    // Zero for a resource with no languages, since entries.value(0) returns 0 for an empty list.
    QList<std::uint32_t> dataEntries;   // first language of each resource
    QList<std::uint32_t> strings;       // per resource (0 for numbered ones)
};

// Data entries store addresses relative to this base, not section offsets: data at section offset
// 0x80 is written as 0x1080.
constexpr std::uint32_t kSectionRva = 0x1000;

// Little-endian; at + 1 must be inside b, since the bytes are assigned and never appended.
inline void put16(QByteArray& b, std::uint32_t at, std::uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// Low half first, giving four little-endian bytes at at..at+3.
inline void put32(QByteArray& b, std::uint32_t at, std::uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Rounds v up to a multiple of a, e.g. align(0x1234, 0x200) = 0x1400; a must not be zero.
inline std::uint32_t align(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

// Types are collected in order of first appearance, which fixes the order of the root entries and
// of layout.typeDirs.
inline QByteArray Build(bool pe32plus, const QList<Resource>& resources, Layout* layoutOut = nullptr)
{
    Layout layout;
    QList<std::uint32_t> types;
    for (const Resource& r : resources)
        if (!types.contains(r.type))
            types.append(r.type);

    // Section-relative layout: directories, data entries, strings, then the data.
    std::uint32_t off = 16 + 8 * types.size();
    // Each type directory is 16 bytes plus 8 per resource of that type. With types 10 (four
    // resources) and 2 (one), the root takes 32 bytes, type 10 takes 32..80, type 2 takes 80..104,
    // and the name directories start at 104.
    for (std::uint32_t t : types) {
        layout.typeDirs.append(off);
        int n = 0;
        for (const Resource& r : resources)
            n += r.type == t;
        off += 16 + 8 * n;
    }
    // One name directory per resource, in input order: 16 bytes plus 8 per language.
    for (const Resource& r : resources) {
        layout.nameDirs.append(off);
        off += 16 + 8 * r.languages.size();
    }
    QList<QList<std::uint32_t>> dataEntries;
    // Per language, a 16-byte data entry (address, size, then two fields left zero).
    for (const Resource& r : resources) {
        QList<std::uint32_t> entries;
        for (int i = 0; i < r.languages.size(); ++i) {
            entries.append(off);
            off += 16;
        }
        layout.dataEntries.append(entries.value(0));
        dataEntries.append(entries);
    }
    // Each name string is a 2-byte length followed by one UTF-16 unit per character.
    for (const Resource& r : resources) {
        layout.strings.append(r.name.isEmpty() ? 0 : off);
        if (!r.name.isEmpty())
            off = align(off + 2 + 2 * r.name.size(), 2);
    }
    // Data starts on a 4-byte boundary, and each blob is padded to 4 so the next one stays
    // aligned.
    off = align(off, 4);
    QList<QList<std::uint32_t>> dataOffsets;
    for (const Resource& r : resources) {
        QList<std::uint32_t> offsets;
        for (const QByteArray& d : r.languages) {
            offsets.append(off);
            off = align(off + d.size(), 4);
        }
        dataOffsets.append(offsets);
    }
    // sectionSize is the size in memory and the resource directory's size; rawSize pads it to a
    // 0x200 multiple for the file.
    const std::uint32_t sectionSize = off;
    const std::uint32_t rawSize = align(sectionSize, 0x200);

    // Zero-filled, so every field not written below (times, versions, code pages, named-entry
    // count of the root) is 0.
    QByteArray rsrc(rawSize, '\0');
    // Every root entry is written as a numbered type, so only the numbered count at offset 14 is
    // set.
    put16(rsrc, 14, types.size());
    for (int t = 0; t < types.size(); ++t) {
        put32(rsrc, 16 + 8 * t, types[t]);
        // The high bit marks the offset as a subdirectory rather than a data entry.
        put32(rsrc, 16 + 8 * t + 4, 0x80000000u | layout.typeDirs[t]);
        // Named entries first, then numbered ones, as the format orders them.
        QList<int> members;
        // Named resources first, numbered ones after, each group in input order.
        for (int i = 0; i < resources.size(); ++i)
            if (resources[i].type == types[t] && !resources[i].name.isEmpty())
                members.append(i);
        const int named = members.size();
        for (int i = 0; i < resources.size(); ++i)
            if (resources[i].type == types[t] && resources[i].name.isEmpty())
                members.append(i);
        const std::uint32_t dir = layout.typeDirs[t];
        // Named count at offset 12, numbered count at offset 14.
        put16(rsrc, dir + 12, named);
        put16(rsrc, dir + 14, members.size() - named);
        for (int k = 0; k < members.size(); ++k) {
            const int i = members[k];
            const Resource& r = resources[i];
            // A named entry holds the high bit plus its string's section offset; a numbered entry
            // holds the id itself.
            put32(rsrc, dir + 16 + 8 * k, r.name.isEmpty() ? r.id : (0x80000000u | layout.strings[i]));
            put32(rsrc, dir + 16 + 8 * k + 4, 0x80000000u | layout.nameDirs[i]);
        }
    }
    for (int i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        const std::uint32_t dir = layout.nameDirs[i];
        // Languages are numbered entries only, with ids counting up from 0x409 in list order.
        put16(rsrc, dir + 14, r.languages.size());
        for (int l = 0; l < r.languages.size(); ++l) {
            put32(rsrc, dir + 16 + 8 * l, 0x409 + l);
            // No high bit here: the language points straight at a data entry, not at another
            // directory.
            put32(rsrc, dir + 16 + 8 * l + 4, dataEntries[i][l]);
            // The entry holds an address relative to the section's base, so a reader must map it
            // through the section header to find the bytes.
            put32(rsrc, dataEntries[i][l], kSectionRva + dataOffsets[i][l]);
            put32(rsrc, dataEntries[i][l] + 4, r.languages[l].size());
            // Replaces exactly size bytes in place, so rsrc keeps its length.
            rsrc.replace(dataOffsets[i][l], r.languages[l].size(), r.languages[l]);
        }
        if (!r.name.isEmpty()) {
            // The length counts UTF-16 code units, not bytes.
            put16(rsrc, layout.strings[i], r.name.size());
            for (int c = 0; c < r.name.size(); ++c)
                put16(rsrc, layout.strings[i] + 2 + 2 * c, r.name.at(c).unicode());
        }
    }

    // Optional header sizes for 16 data directories in each format.
    const std::uint32_t optionalSize = pe32plus ? 240 : 224;
    layout.sectionTable = layout.optional + optionalSize;
    // Data directories start 96 (PE32) or 112 (PE32+) bytes into the optional header; entry 2 is
    // 16 bytes further on.
    layout.resourceDirEntry = layout.optional + (pe32plus ? 112 : 96) + 8 * 2;
    // The header block is 0x200 bytes long, matching layout.rsrc where the section header says the
    // data lies.
    QByteArray file(0x200, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    // The DOS header's pointer to the PE signature.
    put32(file, 0x3C, layout.peOffset);
    file.replace(layout.peOffset, 4, QByteArray("PE\0\0", 4));
    // Machine field for x86 or x64, then a section count of 1.
    put16(file, layout.coff, pe32plus ? 0x8664 : 0x14C);
    put16(file, layout.coff + 2, 1);
    // Must agree with optionalSize, or the section table would be looked for elsewhere.
    put16(file, layout.coff + 16, optionalSize);
    put16(file, layout.coff + 18, 0x2022);
    // The optional header's magic tells a reader which of the two layouts follows.
    put16(file, layout.optional, pe32plus ? 0x20B : 0x10B);
    // The number of data directories, at the end of the fixed fields of each layout.
    put32(file, layout.optional + (pe32plus ? 108 : 92), 16);
    put32(file, layout.resourceDirEntry, kSectionRva);
    put32(file, layout.resourceDirEntry + 4, sectionSize);
    const std::uint32_t s = layout.sectionTable;
    file.replace(s, 5, QByteArray(".rsrc"));
    // Section header fields: size in memory, address, raw size, raw file offset, then
    // characteristics.
    put32(file, s + 8, sectionSize);
    put32(file, s + 12, kSectionRva);
    put32(file, s + 16, rawSize);
    put32(file, s + 20, layout.rsrc);
    put32(file, s + 36, 0x40000040u);
    file += rsrc;
    // Written only when asked and only after the build has finished.
    if (layoutOut)
        *layoutOut = layout;
    return file;
}

// One RCDATA resource of that name and data, one language.
inline Resource RcData(const QString& name, const QByteArray& data)
{
    // Type stays 10 and id 0 from the defaults, so the resource is looked up by name only.
    Resource r;
    r.name = name;
    r.languages = {data};
    return r;
}

} // namespace pefixture
