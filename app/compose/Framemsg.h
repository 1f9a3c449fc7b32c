#pragma once

#include <QFrame>
#include <QString>

class PictureButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TFrmMyMsg;

// One saved message in the store window: its title and text, both editable, the text's
// byte count, and the buttons that copy it into the compose area, save the edited text and
// delete it on the service.
class TFrameMsg : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 183;

    TFrameMsg(TFrmMyMsg* inventory, const QString& mymsgcode, QWidget* parent);

    QString m_mymsgcode;
    TFrmMyMsg* m_inventory;

    QLineEdit* EditTitle = nullptr;
    QPlainTextEdit* MemoContents = nullptr;
    QLabel* LabelByte = nullptr;
    PictureButton* ImageSelect = nullptr;
    PictureButton* ImageModify = nullptr;
    PictureButton* ImageRemove = nullptr;

public slots:
    void ImageSelectClick();
    void ImageModifyClick();
    void ImageRemoveClick();
    void MemoContentsChange();

private:
    void BuildControls();
};
