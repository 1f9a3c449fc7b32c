#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TFrmToast;

// The push preview: the title, the picture and the text as a member's phone shows a push,
// and four buttons that explain the options the push can carry. Shown modally by the push
// frame.
class TFormPreview : public QDialog
{
    Q_OBJECT

public:
    explicit TFormPreview(QWidget* owner = nullptr);

    // Fills the window: the title and text (empty ones show their hints), and the picture
    // file when one is given and loads, else the window's own picture.
    void ShowPush(const QString& title, const QString& contents, const QString& pictureFile);

    static QString ExplanationOf(const QString& buttonName);

    // The window's own message box (its messages must be answerable over this modal window).
    TFrmToast* Toast() const { return m_toast; }

    QLabel* LabelTitle = nullptr;
    QLabel* ImageAttach = nullptr;
    QLabel* LabelContents = nullptr;
    QPushButton* ButtonReserved = nullptr;
    QPushButton* ButtonSendMsg = nullptr;
    QPushButton* ButtonCall = nullptr;
    QPushButton* ButtonShowMap = nullptr;

private:
    void BuildControls();
    void Explain(QPushButton* button);

    TFrmToast* m_toast = nullptr;
};
