#pragma once

// The BIFF record types and substream kinds that the XLS kit writes or reads.

#include <QtGlobal>

namespace XlsKit::Biff
{

enum Record : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kColInfo = 0x007D,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kStyle = 0x0293,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// BOF fields.
inline constexpr quint16 kBiff8Version = 0x0600;
inline constexpr quint16 kBiff5Version = 0x0500;
inline constexpr quint16 kGlobalsSubstream = 0x0005;
inline constexpr quint16 kWorksheetSubstream = 0x0010;

// BOUNDSHEET sheet kinds.
inline constexpr quint8 kWorksheetKind = 0x00;

} // namespace XlsKit::Biff
