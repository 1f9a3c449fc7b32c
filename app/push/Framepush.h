#pragma once

#include "widgets/Pushrecipientframe.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class FrameDockManager;
class PictureButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;

// The recipient and option area of a push message: the members of the account's phone
// app, paged by 20 with a search, the members to receive the push (or all of them), the
// buttons the members' app shows with it (call, inquiry, reservation: the last two need
// the account linked with the manager service), a location picked on a map, a preview,
// and the send. The send itself is the main window's send command, which takes the
// recipient lines and the push fields from here.
//
// One selection feeds the send: the ticked members whose number is a mobile number give
// both the recipient lines and the member codes, in list order, so line i and code i
// always belong to the same member.
class TFramePush : public QFrame, public IPushRecipientFrame
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;
    // The columns of the member list; the member's code rides on column 0.
    enum Column { CheckColumn = 0, NumberColumn = 1, NameColumn = 2, PhoneColumn = 3, RegDateColumn = 4 };

    explicit TFramePush(QWidget* owner = nullptr);

    // "nickname=mdn" of each selected member, in list order.
    QStringList GetAddressList() const override;
    // The push fields: location, the four options and one "musercode[n]=code" line per
    // selected member.
    void FillPushRequest(SendMsgData& job) const override;
    // The members listed, ticked or not.
    int GetMemberCount() const override;
    bool SendAllChecked() const override;

    // One page of members (page counted from 1); the list shows it numbered from that page.
    void RequestMemberList(const QString& field, const QString& keyword, int pageSize, int page);
    // The page list and the totals for this many members.
    void SetPageCount(int total);

    static QString NoLocationText();

    double m_latitude = 0;
    double m_longitude = 0;

    // Controls, named as the frame's designer named them.
    QFrame* PanelSearch = nullptr;
    QComboBox* ComboBoxSearchType = nullptr;
    QLineEdit* EditSearchWord = nullptr;
    PictureButton* ImageSearch = nullptr;
    QFrame* PanelMain = nullptr;
    QCheckBox* CheckBoxAllSelect = nullptr;
    QLabel* LabelTotalCount = nullptr;
    QLabel* LabelPage = nullptr;
    QComboBox* ComboBoxPage = nullptr;
    QTableWidget* ListView = nullptr;
    QFrame* PanelBottom = nullptr;
    QCheckBox* CheckBoxSendAll = nullptr;
    PictureButton* ImagePreview = nullptr;
    PictureButton* ImageLocationSelect = nullptr;
    QLabel* ImageClearAddress = nullptr;
    QLabel* LabelLocation = nullptr;
    QCheckBox* CheckBoxSendMsg = nullptr;
    QCheckBox* CheckBoxReserved = nullptr;
    QCheckBox* CheckBoxCall = nullptr;
    PictureButton* btnSendMsg = nullptr;

public slots:
    void ImageSearchClick();
    void ComboBoxPageChange(int index);
    void CheckBoxAllSelectClick();
    void ListViewItemChecked(QTableWidgetItem* item);
    void ImageLocationSelectClick();
    void ImageClearAddressClick();
    void CheckBoxSendMsgClick();
    void CheckBoxReservedClick();
    void ImagePreviewClick();
    void btnSendMsgClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildSearchPanel();
    void BuildMainPanel();
    void BuildBottomPanel();
    void WireControls();
    void LoadPictures();
    void AddMemberRow(int number, const QString& usercode, const QString& nickname, const QString& mdn,
                      const QString& regdate);
    // The rows that receive the push: ticked, with a mobile number.
    QList<int> SelectedRows() const;
    void LinkManager(QCheckBox* box, const QString& note);
    void PickLocation();
    void ClearLocation();

    // The last search, for the page list.
    QString m_field = QStringLiteral("nickname");
    QString m_keyword;
    int m_page = 1;
};

// Lets the dock manager make the push frame on the first switch to push sending.
void InstallPushFrame(FrameDockManager& manager);
