#pragma once

#include "widgets/Recipientframe.h"

#include <QFrame>
#include <QString>
#include <QStringList>

class AddressGridModel;
class AddressGridView;
class FrameDockManager;
class PictureButton;
class QAction;
class QMenu;
class QToolButton;
class TFrmAddresMng;

// The recipient frame of the normal send tab: a grid of recipients (name, phone, source,
// delete mark) and a bar of picture buttons to add a contact by hand, open the address
// book, import a spreadsheet, delete every row and convert a workbook to CSV. Every change
// of the recipients is followed by the main window's balance refresh.
class TFrameAddressManage : public QFrame, public IRecipientFrame
{
    Q_OBJECT

public:
    explicit TFrameAddressManage(QWidget* owner = nullptr);
    ~TFrameAddressManage() override;

    void InitForm();

    // "name=phone" of every row with a phone, in row order.
    QStringList GetAddressList() const;
    int GetAddressCount() const override;
    QStringList GetRecipientLines() const override { return GetAddressList(); }
    void AddPhonesTo(QStringList& target) const;
    // Fills one row of an import; the importer sets the row count itself.
    void SetExcelRow(int row, const QString& name, const QString& phone);
    // One recipient; without force nothing is added once the balance pays for no more.
    void AddAddress(const QString& name, const QString& phone, const QString& source, bool force);
    void DeleteRow(int row);
    void ResetOnLogout() override;

    AddressGridModel* GridModel() const { return m_model; }

    // Grid events, as the grid reports them.
    void ListViewClick();
    void ListViewSelectCell(int column, int row, bool& canSelect);
    void ListViewGetEditText(int column, int row, QString& text);
    void ListViewKeyDown(int key);
    bool ListViewMouseWheelDown();
    bool ListViewMouseWheelUp();

    // Controls, named as the frame's designer named them.
    QFrame* PanelTopTile = nullptr;
    PictureButton* ImageListTitle = nullptr;
    QFrame* PanelMain = nullptr;
    AddressGridView* ListView = nullptr;
    QFrame* PanelBottom = nullptr;
    PictureButton* ImageAddAddress = nullptr;
    PictureButton* ImageShowAddress = nullptr;
    PictureButton* ImageSelectExcel = nullptr;
    PictureButton* ImageClear = nullptr;
    PictureButton* ImageCsvConverte = nullptr;
    PictureButton* ImageSelectText = nullptr;
    QToolButton* BtnSplitSetting = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N3 = nullptr;
    QAction* menuSelectTab = nullptr;
    QAction* menuSelectComma = nullptr;
    QAction* N2 = nullptr;

    bool m_gridClicked = false;
    TFrmAddresMng* m_addressBook = nullptr;
    int m_selRow = 0;
    int m_selCol = 0;

public slots:
    // A file dropped on the main window while this tab is shown.
    Q_INVOKABLE void ImportDroppedFile(const QString& path);

    void ImageAddAddressClick();
    void ImageShowAddressClick();
    void ImageSelectExcelClick();
    void ImageSelectTextClick();
    void ImageClearClick();
    void ImageCsvConverteClick();
    void BtnSplitSettingClick();
    void menuSelectTabClick();
    void menuSelectCommaClick();

private:
    void BuildControls();
    void BuildBottomPanel();
    void BuildPopupMenu();
    void WireControls();
    void InitSkin();
    void ClearAll();
    void WarnLargeSendWithoutSplit();

    AddressGridModel* m_model = nullptr;
};

// Makes the main window's dock manager create this frame (already through its InitForm)
// for the address slot.
void InstallAddressFrame(FrameDockManager& manager);
