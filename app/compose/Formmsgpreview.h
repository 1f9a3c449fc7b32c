#pragma once

#include "widgets/Titlebar.h"

#include <QDialog>
#include <QList>
#include <QString>

class PictureButton;
class QFrame;
class QLabel;
class QScrollArea;
class TFrameMessagePreview;
struct ComposeValues;
struct SendSources;

// The preview of a send: a summary of the job and the messages of the first six recipients
// as they will read them (name token replaced, merge fields applied, byte limit held).
// Made once; shown beside the main window, not modal; it sends nothing.
class TFormMsgPreview : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMaxPreviews = 6;

    // What the preview button came to: the window shown, or the check that stopped it
    // (its message told).
    enum class Outcome { Shown, NoList, NoRecipients, EmptyMessage, BadSender };

    explicit TFormMsgPreview(QWidget* owner = nullptr);
    ~TFormMsgPreview() override;

    // ImagePreviewClick: checks the compose area and the recipients as the send command
    // does, then fills and shows the window.
    Outcome ShowPreview(const ComposeValues& compose, const SendSources& sources);

    // The reservation as the summary shows it: "yyyy-MM-dd HH시 mm분".
    static QString ReservationText(const ComposeValues& compose);
    // The preview's own sender rule: 8 to 11 characters once trimmed.
    static bool SenderLengthOk(const QString& sender);

    void SetInfo(const QString& typeName, int count, bool reserved, bool split, const QString& sender,
                 const QString& reservation, bool denyTicked);
    void AddPreview(const QString& phone, const QString& text, const QString& name);
    void ArrangePreviews();
    void ClearPreviews();
    const QList<TFrameMessagePreview*>& Previews() const { return m_previews; }

    QFrame* PanelTop = nullptr;
    QLabel* ImageTopFrame = nullptr;
    PictureButton* ImageTopLogo = nullptr;
    QLabel* Label2 = nullptr;
    PictureButton* ImageExit = nullptr;
    QScrollArea* PanelMsgList = nullptr;
    QFrame* PanelBottom = nullptr;
    QLabel* ImageBottom = nullptr;
    QLabel* LabelInfo = nullptr;
    QLabel* LabelInfoTwo = nullptr;
    QLabel* LabelLine3 = nullptr;
    QLabel* LabelLine4 = nullptr;
    QLabel* Label1 = nullptr;
    PictureButton* ImageNoSendMsg = nullptr;

public slots:
    void ImageNoSendMsgClick();

private:
    void BuildControls();
    void FormCreate();
    void CenterOnMainWindow();

    TitleBar m_titleBar;
    QWidget* m_tileArea = nullptr;
    QList<TFrameMessagePreview*> m_previews;
};
