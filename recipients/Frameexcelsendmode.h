#pragma once

#include "Excelutil.h"
#include "Mergerecipientframe.h"
#include "Recipientframe.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class FrameDockManager;
class PictureButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class StringGridModel;
class StringGridView;

// The recipient frame of the merge tab: a workbook whose first row names the columns is
// loaded into a grid; the user picks the column of the phone numbers (checked once per
// load) and ticks the columns whose values each recipient's message carries. The frame
// keeps one spreadsheet object for its whole life.
class TFrameExcelSendMode : public QFrame,
                            public IRecipientFrame,
                            public IMergeRecipientFrame,
                            private IMergeSheetTarget
{
    Q_OBJECT

public:
    explicit TFrameExcelSendMode(QWidget* owner = nullptr);
    ~TFrameExcelSendMode() override;

    // Frees the column boxes.
    void HeaderClear();
    // Ticks (or unticks) every column box, only while the merge tab is shown; each change
    // puts its token into the compose text or takes it out.
    void HeaderChecked(bool ticked) override;

    // Recipients: the data rows whose trimmed receiver cell has a mobile prefix; none
    // while no receiver column is chosen.
    int GetAddressCount() const override;
    QStringList GetAddressList() const { return GetMergeRecipients().lines; }
    QStringList GetRecipientLines() const override { return GetAddressList(); }
    void ImportDroppedFile(const QString& path) override;

    int ReceiverColumn() const override;
    int ColumnCount() const override;
    QString Cell(int column, int gridRow) const override;
    bool DuplicatesAllowed() const override;
    Recipients GetMergeRecipients() const override;

    StringGridModel* GridModel() const { return m_model; }
    const QList<QCheckBox*>& ColumnCheckBoxes() const { return m_columnCheckBoxes; }

    // Controls, named as the frame's designer named them.
    QFrame* PanelTop = nullptr;
    QLabel* LabelDescription = nullptr;
    QFrame* PanelList = nullptr;
    QScrollArea* ScrollBoxCheckBox = nullptr;
    StringGridView* ListView = nullptr;
    QFrame* PanelBottom = nullptr;
    PictureButton* ImageSelectExcel = nullptr;
    PictureButton* ImageClear = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBoxSelectRecvNum = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBoxSelectSenderNum = nullptr;
    QCheckBox* CheckBoxDuplicate = nullptr;

    static const QString kChooseReceiverHint;

public slots:
    // Loads a workbook chosen in the file dialog.
    void ImageSelectExcelClick();
    void ImageClearClick();
    // The user chose the receiver column.
    void ComboBoxSelectRecvNumChange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The load's side of the frame: the old column boxes go, then the sheet read becomes the
    // boxes, both column lists and the grid.
    void ClearColumns() override;
    void ShowSheet(MergeSheet sheet) override;
    QCheckBox* MakeColumnBox(int column, const QString& title);

    void BuildControls();
    void BuildBottomPanel();
    void InitSkin();
    // The load, of the file given or (empty) of one chosen in the dialog.
    void LoadWorkbook(const QString& fileName);
    void WarnLargeSendWithoutSplit();
    // The box area as wide as its boxes, so that it scrolls to the last one.
    void FitBoxArea();
    // A load or a check is running (both run the event queue while they work).
    bool Busy() const;
    QString NameOf(int gridRow) const;

    QList<QCheckBox*> m_columnCheckBoxes;
    int m_columnOrder = 0;
    CExcelUtil m_excelUtil;
    bool m_cleanPending = false;
    bool m_cleaning = false;
    StringGridModel* m_model = nullptr;
    QWidget* m_boxArea = nullptr;
};

// Makes the main window's dock manager create this frame for the merge slot.
void InstallExcelSendModeFrame(FrameDockManager& manager);
