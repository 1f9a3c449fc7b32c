#pragma once

#include "widgets/Titlebar.h"

#include <QWidget>

class CheckListModel;
class PictureButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

// "수신거부 목록관리": the account's opt-out list, 500 numbers a page, searched by number and
// by registration date; one number is added, ticked numbers are deleted (the local opt-out
// cache follows a confirmed delete), numbers are registered in bulk from a spreadsheet, and
// the shown page is saved to a workbook. Made once at program start and shown beside the
// main window; closing only hides it, so the list and the boxes keep their content.
class TFrmDeny : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 500;

    // The values an opt-out row holds: its number in the list, the opt-out number, the
    // registration date and (not shown) the opt-out code that a delete sends back.
    enum Value { NumberValue = 0, PhoneValue, DateValue, CodeValue };

    explicit TFrmDeny(QWidget* owner = nullptr);

    // Fetches one page and lists it; the page list and the total follow the reply.
    void RequsetDenyList(int page, int scale);
    void SetPageCount(int total);
    // At logout: the window goes and forgets the account's numbers, so the next user of the
    // program never sees them.
    void ResetOnLogout();
    CheckListModel* Model() const { return m_model; }
    bool IsBusy() const { return m_busy; }

    // Controls, named as the window's designer named them.
    QFrame* PanelTop = nullptr;
    QLabel* ImageTopFrame = nullptr;
    PictureButton* ImageTopLog = nullptr;
    QLabel* Label2 = nullptr;
    PictureButton* ImageExit = nullptr;
    QFrame* PanelFuntion = nullptr;
    QDateEdit* DateTimePickerStart = nullptr;
    QDateEdit* DateTimePickerEnd = nullptr;
    QCheckBox* CheckBoxAllowSearchDate = nullptr;
    QLineEdit* EditSearchWord = nullptr;
    QToolButton* Image2 = nullptr;
    PictureButton* ImageSearch = nullptr;
    QFrame* PanelSearch = nullptr;
    QLineEdit* EditDenyNumber = nullptr;
    QToolButton* ImageDeleteKeyWord = nullptr;
    PictureButton* ImageAdd = nullptr;
    PictureButton* ImageDelete = nullptr;
    QFrame* PanelListMain = nullptr;
    QTableView* ListView = nullptr;
    QCheckBox* CheckBoxAllSelect = nullptr;
    QFrame* PanelBottom = nullptr;
    PictureButton* ImageSelectExcel = nullptr;
    PictureButton* ImageSaveExcel = nullptr;
    QLabel* LabelTotalCount = nullptr;
    QComboBox* ComboBoxPage = nullptr;

public slots:
    void ImageSearchClick();
    void ComboBoxPageSelect();
    void ImageAddClick();
    void ImageDeleteClick();
    void ImageSelectExcelClick();
    void ImageSaveExcelClick();
    void CheckBoxAllSelectClick();
    void Image2Click();
    void ImageDeleteKeyWordClick();
    void ImageExitClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildTopPanel();
    void BuildFunctionPanel();
    void BuildAddRow();
    void BuildList();
    void BuildBottomPanel();
    void WireControls();
    void FormCreate();
    void InitSkin();
    // Empties the reply and the list and fetches the page; a request already waiting leaves
    // everything as it is.
    void ReloadPage(int page);
    void EditDenyNumberKeyDown(int key);
    void EditSearchWordKeyDown(int key);

    TitleBar m_titleBar;
    CheckListModel* m_model = nullptr;
    bool m_busy = false; // a search or a delete runs
};
