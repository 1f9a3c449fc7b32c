#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The busy animation of the overlay: a ring of dots whose bright dot walks round.
class TProgressAnimator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSize = 76;
    static constexpr int kFrames = 24;
    static constexpr int kStartFrame = 14;

    explicit TProgressAnimator(QWidget* parent = nullptr);
    int Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* m_timer;
    int m_frame = kStartFrame;
};

// The dark, half-transparent busy overlay laid over a window while its work runs. It is a
// child of the window it covers and paints a translucent fill of its own, so the window
// stays visible beneath it on every desktop, with or without a compositor.
class TFrmProgress : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 763;
    static constexpr int kHeight = 702;
    static constexpr int kDefaultAlpha = 120;

    // host: the window the overlay is laid on.
    explicit TFrmProgress(QWidget* host);

    // How dark the fill is, 0 (clear) to 255 (black).
    void SetAlpha(int alpha);
    int Alpha() const { return m_alpha; }

    QLabel* LabelMsg() const { return m_labelMsg; }
    TProgressAnimator* Animator() const { return m_animator; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();

    QLabel* m_labelMsg;
    TProgressAnimator* m_animator;
    int m_alpha = kDefaultAlpha;
};
