#pragma once

#include "widgets/Titlebar.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class CheckListModel;
class PictureButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TFrameAddressManage;

// "주소록 선택": the address book that the service keeps for the account (top groups,
// middle groups and their contacts), listed by 20 a page or all at once; the ticked contacts
// go into the recipient grid of its address frame as far as the balance pays for them, and
// the listed contacts can be saved to a workbook. A borderless window beside the main
// window that moves and sizes from its edges; closing only hides it, so the lists and the
// choices stay for the next show.
class TFrmAddresMng : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;
    // A group search and the full load ask for every matching contact in one page.
    static constexpr int kAllScale = 60000;

    // The values a listed contact holds, in order (the ones past the memos are not shown).
    enum Value { NumberValue = 0, GroupValue, NameValue, PhoneValue, Memo1Value, Memo2Value, CodeValue };

    // The frame becomes the owner and the target of the ticked contacts.
    explicit TFrmAddresMng(TFrameAddressManage* addressFrame);
    ~TFrmAddresMng() override;

    // The requests wait while the message queue runs, during which a logout may let the
    // window go: false (touch nothing more) when it went.
    bool RequestGroupList(const QString& type, const QString& groupcode);
    // One listing: the reply's rows in the list, then the page selector and the totals.
    void RequestAddressList(const QString& field, const QString& keyword, int page, int scale,
                            const QString& toptree, const QString& midtree);
    void SetPageCount(int total);
    int CountChecked() const;
    CheckListModel* Model() const { return m_model; }

    TFrameAddressManage* m_addressFrame = nullptr;
    // "index=code" for each entry of the top and the middle group selector; entry 0 is "0=".
    QStringList m_topGroupMap;
    QStringList m_midGroupMap;

    // Controls, named as the window's designer named them.
    QFrame* PanelTop = nullptr;
    QLabel* ImageTopFrame = nullptr;
    PictureButton* ImageTopLog = nullptr;
    QLabel* LabelTitle = nullptr;
    PictureButton* ImageMini = nullptr;
    PictureButton* ImageExit = nullptr;
    QFrame* PanelMain = nullptr;
    QFrame* PanelSearch = nullptr;
    QComboBox* ComboMainCatergory = nullptr;
    QComboBox* ComboSubCategory = nullptr;
    QPushButton* ButtonRefreshCategory = nullptr;
    QComboBox* ComboBoxSearchType = nullptr;
    QLineEdit* EditSearchWord = nullptr;
    QToolButton* ImageDeleteKeyWord = nullptr;
    PictureButton* ImageSearch = nullptr;
    QPushButton* ButtonLoadAll = nullptr;
    QCheckBox* CheckBoxAllSelect = nullptr;
    QTableView* ListView = nullptr;
    QLabel* PanelProcess = nullptr;
    QFrame* PanelBottom = nullptr;
    PictureButton* ImageSelect = nullptr;
    PictureButton* ImageCancel = nullptr;
    PictureButton* ImageSaveExcel = nullptr;
    QLabel* LabelPage = nullptr;
    QLabel* LabelTotalCount = nullptr;
    QComboBox* ComboBoxPage = nullptr;

public slots:
    void ButtonRefreshCategoryClick();
    void ComboMainCatergoryChange();
    void ComboSubCategoryChange();
    void ImageSearchClick();
    void ComboBoxPageSelect();
    void ButtonLoadAllClick();
    void CheckBoxAllSelectClick();
    void ImageSelectClick();
    void ImageCancelClick();
    void ImageSaveExcelClick();
    void ImageWorkDeleteClick();
    void ImageMiniClick();
    void ImageExitClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildTopPanel();
    void BuildSearchPanel();
    void BuildList();
    void BuildBottomPanel();
    void WireControls();
    void FormCreate();
    void InitSkin();
    // While a listing or a selection runs the list gives way to the "processing" panel.
    void ShowProcessing(bool processing);
    void FillGroupSelector(QComboBox* selector, QStringList& map, const QString& firstEntry);
    QString SearchField() const;
    QString TopCode() const;
    QString MidCode() const;

    TitleBar m_titleBar;
    CheckListModel* m_model = nullptr;
};

// Where the address book opens: right of the main window, or centred over it on a screen
// too narrow for both; a main window whose right edge leaves no room for the book first
// moves to the left (to x 100).
struct AddressBookPlacement
{
    std::optional<int> mainLeft; // the main window's new left edge, when it moves
    QPoint bookTopLeft;
};
AddressBookPlacement PlaceAddressBook(int screenWidth, const QRect& mainWindow, int bookWidth);
