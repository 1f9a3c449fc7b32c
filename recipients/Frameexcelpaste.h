#pragma once

#include "widgets/Recipientframe.h"

#include <QFrame>
#include <QString>
#include <QStringList>

class FrameDockManager;
class PictureButton;
class QLabel;
class StringGridModel;
class StringGridView;

// The recipient frame of the paste tab: rows copied from a workbook or a text (name and
// number, or number and name, separated by a tab) pasted into a two-column grid with the
// paste button or Ctrl+V on the main window. Row 0 is the title row the paste writes; the
// cells may be edited by hand.
class TFrameExcelPaste : public QFrame, public IRecipientFrame
{
    Q_OBJECT

public:
    explicit TFrameExcelPaste(QWidget* owner = nullptr);

    // Rows whose trimmed phone has a mobile prefix.
    int GetAddressCount() const override;
    // "name=phone" for every row whose phone, without its dashes, is a run of digits.
    QStringList GetAddressList() const;
    QStringList GetRecipientLines() const override { return GetAddressList(); }
    void PasteFromClipboard() override { ImagePasteExcelClick(); }

    StringGridModel* GridModel() const { return m_model; }

    // Controls, named as the frame's designer named them.
    QFrame* PanelTop = nullptr;
    PictureButton* ImagePasteExcel = nullptr;
    PictureButton* ImageClear = nullptr;
    QLabel* LabelDescription = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* PanelMain = nullptr;
    StringGridView* ListView = nullptr;

    // The column order of the grid's rows: 1 name in column 0 and phone in column 1, any
    // other value phone in column 0 and name in column 1.
    int m_columnOrder = 0;

public slots:
    void ImagePasteExcelClick();
    void ImageClearClick();

private:
    void BuildControls();
    void InitSkin();
    int PhoneColumn() const { return m_columnOrder == 1 ? 1 : 0; }

    StringGridModel* m_model = nullptr;
    bool m_pasting = false;
};

// Makes the main window's dock manager create this frame for the paste slot.
void InstallExcelPasteFrame(FrameDockManager& manager);
