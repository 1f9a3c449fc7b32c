#pragma once

// The layout of an OLE2 compound file as both the writer and the reader of the XLS kit see it:
// the header fields, the special sector numbers of the FAT and the fields of a directory entry.

#include <QtGlobal>

namespace XlsKit::Cfb
{

inline constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr int kHeaderSize = 512;

// Header fields (byte offsets).
inline constexpr int kMinorVersionAt = 24;
inline constexpr int kMajorVersionAt = 26;
inline constexpr int kByteOrderAt = 28;
inline constexpr int kSectorShiftAt = 30;
inline constexpr int kMiniSectorShiftAt = 32;
inline constexpr int kFatSectorsAt = 44;
inline constexpr int kFirstDirectorySectorAt = 48;
inline constexpr int kMiniStreamCutoffAt = 56;
inline constexpr int kFirstMiniFatSectorAt = 60;
inline constexpr int kMiniFatSectorsAt = 64;
inline constexpr int kFirstDifatSectorAt = 68;
inline constexpr int kDifatSectorsAt = 72;
inline constexpr int kHeaderDifatAt = 76;
inline constexpr quint32 kHeaderDifatEntries = 109;
inline constexpr quint16 kLittleEndianMark = 0xFFFE;

// FAT entries that are no sector number.
inline constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
inline constexpr quint32 kDifatSector = 0xFFFFFFFC;
inline constexpr quint32 kFatSector = 0xFFFFFFFD;
inline constexpr quint32 kEndOfChain = 0xFFFFFFFE;
inline constexpr quint32 kFreeSector = 0xFFFFFFFF;
inline constexpr quint32 kNoStream = 0xFFFFFFFF;

// Directory entries: 128 bytes each.
inline constexpr int kEntrySize = 128;
inline constexpr int kEntryNameBytes = 64;
inline constexpr int kEntryNameLengthAt = 64;
inline constexpr int kEntryTypeAt = 66;
inline constexpr int kEntryColourAt = 67;
inline constexpr int kEntryLeftAt = 68;
inline constexpr int kEntryRightAt = 72;
inline constexpr int kEntryChildAt = 76;
inline constexpr int kEntryStartSectorAt = 116;
inline constexpr int kEntrySizeAt = 120;

inline constexpr quint8 kStorageEntry = 1;
inline constexpr quint8 kStreamEntry = 2;
inline constexpr quint8 kRootEntry = 5;

// Streams shorter than this live in the mini stream, in 64-byte mini sectors.
inline constexpr quint32 kMiniStreamCutoff = 4096;

} // namespace XlsKit::Cfb
