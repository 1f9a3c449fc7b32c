/*
 * Draws a busy overlay: a dark translucent fill with a ring of dots and a message above it.
 * TProgressAnimator moves its frame counter on a timer that runs only while it is shown, and
 * repaints the ring from that counter. TFrmProgress owns the animator and the label, fills itself
 * with black at m_alpha, and centres both children again on every resize.
 */
#include "widgets/Progress.h"

#include "platform/CodeSite.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kFrameMs = 60;
constexpr int kDotRadius = 4;
} // namespace

TProgressAnimator::TProgressAnimator(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("Animator"));
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(kFrameMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
}

void TProgressAnimator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double centre = kSize / 2.0;
    // centre is 38 and radius 32, so each dot of radius 4 keeps a 2-pixel margin inside the
    // 76-pixel square.
    const double radius = centre - kDotRadius - 2;
    // Only even positions get a dot, so 12 dots are drawn. i = 0 sits at the top, and the angle
    // grows clockwise because x follows sin and y falls with cos.
    for (int i = 0; i < kFrames; i += 2) {
        const double angle = 2 * M_PI * i / kFrames;
        // age is how many frames ago the head passed position i. Alpha drops 12 a frame: age 0
        // gives 255, age 10 gives 135, and from age 17 the floor of 60 holds. On an odd frame no
        // drawn dot has age 0.
        const int age = (m_frame - i + kFrames) % kFrames;
        const int alpha = std::max(60, 255 - age * 12);
        painter.setBrush(QColor(255, 255, 255, alpha));
        painter.drawEllipse(QPointF(centre + radius * std::sin(angle), centre - radius * std::cos(angle)),
                            kDotRadius, kDotRadius);
    }
}

void TProgressAnimator::showEvent(QShowEvent* event)
{
    // Starting on show and stopping on hide keeps a hidden overlay from repainting every 60 ms.
    m_timer->start();
    QWidget::showEvent(event);
}

void TProgressAnimator::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

TFrmProgress::TFrmProgress(QWidget* host) : QWidget(host)
{
    CodeSiteMethod method("TFrmProgress::TFrmProgress");
    setObjectName(QStringLiteral("FrmProgress"));

    m_animator = new TProgressAnimator(this);
    m_labelMsg = new QLabel(QStringLiteral("처리 중입니다...잠시만 기다려주세요."), this);
    m_labelMsg->setObjectName(QStringLiteral("LabelMsg"));
    m_labelMsg->setTextFormat(Qt::PlainText);
    m_labelMsg->setAlignment(Qt::AlignCenter);
    QFont font = m_labelMsg->font();
    font.setPixelSize(19);
    m_labelMsg->setFont(font);
    QPalette labelPal = m_labelMsg->palette();
    labelPal.setColor(QPalette::WindowText, labelPal.color(QPalette::HighlightedText));
    m_labelMsg->setPalette(labelPal);
    m_labelMsg->adjustSize();

    resize(kWidth, kHeight);
    FormResize();
}

void TFrmProgress::SetAlpha(int alpha)
{
    // Out-of-range values are pinned: 300 paints as 255, and -5 as 0.
    m_alpha = std::clamp(alpha, 0, 255);
    update();
}

void TFrmProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, m_alpha));
}

void TFrmProgress::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

// Animation in the middle, the text right above it.
void TFrmProgress::FormResize()
{
    const int w = width();
    const int h = height();
    m_animator->move(w / 2 - m_animator->width() / 2, h / 2 - m_animator->height() / 2);
    // At 763 by 702 the animator sits at (343, 313), and the label's centre sits 76 px, one
    // animator height, above the overlay's centre.
    m_labelMsg->move(w / 2 - m_labelMsg->width() / 2, h / 2 - m_labelMsg->height() / 2 - m_animator->height());
}
