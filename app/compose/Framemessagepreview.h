#pragma once

#include <QFrame>

class QLabel;
class QPlainTextEdit;

// One message of the preview: the text one recipient receives, its byte count and the
// recipient's number. The text is held to the byte limit of the main window's message type
// (90 for SMS, 2000 otherwise).
class TFrameMessagePreview : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 185;

    explicit TFrameMessagePreview(QWidget* parent);

    QPlainTextEdit* MemoContents = nullptr;
    QLabel* LabelByte = nullptr;
    QLabel* LabelNumber = nullptr;

public slots:
    void MemoContentsChange();
};
