#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QFrame;
class QLabel;
class QPlainTextEdit;

// The special-character picker: a small borderless window with a grid of symbols. Every
// click inserts the symbol into the main window's message memo at the caret, under the
// memo's own change rules, and leaves the window open for more.
class TfrmSpecialCharSelcte : public QDialog
{
    Q_OBJECT

public:
    // What the picker needs of the main window.
    struct Hooks
    {
        std::function<void()> clearMemoPlaceholder;             // ClearMemoPlaceholder
        std::function<int()> sendType;                          // m_menuSelector sendType
        std::function<void(const QString&)> showToast;          // ShowToast
        std::function<QPixmap(const QString&)> picture;         // skin picture by name (optional)
    };

    static constexpr int ClientWidth = 349;
    static constexpr int ClientHeight = 294;

    // memo: the main window's MemoContents; the main window's change handler must be
    // connected to it, as it is for typing.
    TfrmSpecialCharSelcte(QWidget* owner, QPlainTextEdit* memo, Hooks hooks);

    // The symbols in grid order, row by row.
    static QStringList Characters();
    static QString OverLimitText();

    // Label1Click: inserts the label's character at the memo's caret.
    void Label1Click(QLabel* label);
    // Label2MouseDown: starts dragging the window when the point (in Label2) lies inside the
    // strip's margins. True when a drag started.
    bool Label2MouseDown(const QPoint& pos);
    void ImageExitClick();

    QList<QLabel*> CharacterLabels() const { return m_charLabels; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void BuildCharacterGrid();
    void SetExitPicture(const char* name);
    void FormKeyDown(int key);
    bool DragMove(const QPoint& globalPos);

    QPlainTextEdit* m_memo;
    Hooks m_hooks;
    QFrame* m_panCenter = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_imageExit = nullptr;
    QList<QLabel*> m_charLabels;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
