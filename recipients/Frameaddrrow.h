#pragma once

#include <QDialog>

class PictureButton;
class QFrame;
class QLabel;
class QLineEdit;
class TFrameAddressManage;

// "연락처 추가 입력": one name and one phone number typed by hand, added to the grid of
// the frame that opened it. Shown modally; Esc closes it.
class TFrameAddrRow : public QDialog
{
    Q_OBJECT

public:
    explicit TFrameAddrRow(QWidget* owner = nullptr);

    // The frame whose grid receives the contact (not owned).
    TFrameAddressManage* m_addressFrame = nullptr;

    QFrame* PanelMain = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditName = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditPhone = nullptr;
    PictureButton* ImageAddAddress = nullptr;
    PictureButton* ImageExit = nullptr;

public slots:
    void EditPhoneChange();
    void EditPhoneExit();
    void ImageAddAddressClick();
    void ImageExitClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BuildControls();
    void EditPhoneKeyDown(int key);
    void EditNameKeyDown(int key);
    void RefocusEmptyPhone();
};
