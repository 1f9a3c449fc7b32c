#pragma once

// The BIFF side of the .xls reader: the workbook globals (BOF, CODEPAGE, FILEPASS, BOUNDSHEET,
// SST with its CONTINUE records) and the cells of the first worksheet, from a workbook stream
// already taken out of its compound file.

#include "XlsBiffReader.h"
#include "XlsCodePage.h"
#include "XlsReader.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace XlsKit
{

class BiffWorkbookReader
{
public:
    // Fills `sheet` from `stream`. False with a message when the stream is damaged, past a
    // cap, encrypted or of an unsupported version, or has no worksheet.
    bool Read(QByteArrayView stream, XlsFirstSheet* sheet, QString* error);

private:
    bool ReadGlobals(QString* error);
    bool ReadBoundSheet(const BiffRecord& record);
    bool ReadSharedStrings(const BiffRecord& record, QString* error);
    bool ReadSheet(QString* error);
    bool ReadCell(const BiffRecord& record, QString* error);
    bool ReadFormula(quint16 row, quint16 column, QByteArrayView payload, QString* error);
    // A text whose length takes one byte (`shortLength`) or two: BIFF8 Unicode with its option
    // byte, or BIFF5 bytes in the workbook's code page.
    bool ReadText(BiffCursor& cursor, bool shortLength, QString* text);
    bool CountText(qsizetype units, QString* error);
    // Widens the sheet to hold (row, column).
    bool Widen(int row, int column, QString* error);
    bool Place(int row, int column, QStringView text, QString* error);
    bool Place(int row, int column, XlsFirstSheet::Text text, QString* error);
    bool PlaceNumber(int row, int column, double value, QString* error);

    QByteArrayView stream_;
    XlsFirstSheet* sheet_ = nullptr;
    bool biff8_ = true;
    std::unique_ptr<CodePageDecoder> decoder_;
    // Kept in the sheet's buffer, shown by the cells without a copy.
    std::vector<XlsFirstSheet::Text> sharedStrings_;
    // Reused for every text read, so that reading one costs no allocation.
    QString scratch_;
    bool haveSharedStrings_ = false;
    qint64 sheetOffset_ = -1;
    quint64 textUnits_ = 0;
    quint32 cells_ = 0;
    int lastRow_ = -1;
    int lastColumn_ = -1;
    // A FORMULA whose text result comes in the STRING record after it.
    bool stringPending_ = false;
    quint16 pendingRow_ = 0;
    quint16 pendingColumn_ = 0;
};

} // namespace XlsKit
