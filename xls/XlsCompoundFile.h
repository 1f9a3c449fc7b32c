#pragma once

// The OLE2 compound file (version 3, 512-byte sectors) that holds an Excel 97-2003 workbook:
// a header, the "Workbook" stream in regular sectors, one directory sector with "Root Entry" and
// "Workbook", the FAT and, for files past about 7 MB, DIFAT sectors.

#include "xls/XlsCompoundFileFormat.h"

#include <QByteArray>

namespace XlsKit
{

// Streams shorter than this would belong in the mini stream; the writer pads the workbook
// stream to this size instead, so no mini stream is ever needed.
inline constexpr int kMiniStreamCutoff = int(Cfb::kMiniStreamCutoff);

// Wraps `workbookStream` into a compound file. Streams shorter than kMiniStreamCutoff are padded
// with zero bytes after their last record.
QByteArray BuildCompoundFile(QByteArray workbookStream);

} // namespace XlsKit
