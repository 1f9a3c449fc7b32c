#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

// The program's one message box. Plain messages stay on screen, without blocking the
// caller, until the user presses OK or closes the box; questions are the same box shown
// modally with two buttons. The result of a question is 1 for OK, 9 for Cancel and 2 when
// the box was closed with its close box (or Escape).
class TFrmToast : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kResultOk = 1;
    static constexpr int kResultClosed = 2;
    static constexpr int kResultCancel = 9;

    explicit TFrmToast(QWidget* parent = nullptr);

    // Question mode: OK and Cancel with their captions, result preset to 9.
    void SetButtons(const QString& okCaption, const QString& cancelCaption);
    // Message mode: OK only.
    void SetOkButton(const QString& okCaption);
    // The text; the box grows to show all of it (within the screen).
    void SetMessage(const QString& text);
    QString Message() const;
    // A line in red under the question (the send confirmation's notice); empty hides it.
    void SetNotice(const QString& text);
    QString Notice() const;
    // Shows the picture file under a shortened text; false (box unchanged) when the file is
    // not a picture that can be loaded.
    bool ShowImage(const QString& path, int top);

    // A plain message: text and OK button, shown without blocking at the screen's centre.
    // A box already on screen stays and takes the new text.
    void ShowMessage(const QString& text);
    // A question: SetButtons, the text (and the notice, when given), then the modal show;
    // returns the result. The notice is gone again afterwards.
    int Ask(const QString& text, const QString& okCaption, const QString& cancelCaption,
            const QString& notice = QString());
    // The captions of the two buttons as shown.
    QString OkCaption() const;
    QString CancelCaption() const;

    // A question asked while a plain message is still on screen would not become modal and
    // would not be answered: the message is hidden first. Tests answer through DialogSeam.
    int exec() override;
    // The close box and Escape.
    void reject() override;

private:
    void BuildControls();
    void SetTextMode();
    // Height for the text, the notice and the picture, within the screen; keeps the box
    // centred where it stood.
    void FitToContents();
    void CenterOnScreen();
    QRect ScreenArea() const;

    QFrame* m_panelMain = nullptr;
    QLabel* m_toastMsg = nullptr;
    QLabel* m_notice = nullptr;
    int m_pictureHeight = 0;
    QScrollArea* m_scrollBox = nullptr;
    QLabel* m_image = nullptr;
    QFrame* m_buttonRow = nullptr;
    QPushButton* m_buttonOk = nullptr;
    QPushButton* m_buttonCancel = nullptr;
};
