/*
 * Draws one picture of one edition from its catalog entry. Paint makes a transparent canvas of the
 * entry's size, then switches on the look to a single Paint method. That method opens its own
 * QPainter on the image, which ends when the method returns and so before Paint returns the image.
 * The methods share local helpers for fonts, width-fitted text, vertical gradients and line icons.
 * Every colour comes from the stored theme or is a fixed grey, and every piece of text uses the
 * font family given at construction.
 */
#include "resources/PicturePainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace {

using Look = PictureLook::Look;
using Icon = PictureLook::Icon;

// Every font the painter uses comes from here, so the size floor and rendering preferences below
// apply to all text.
QFont makeFont(const QString& family, qreal pixels, bool bold)
{
    QFont font(family);
    // Rounds to whole pixels and never goes below 8; for example, 7.4 gives 8 and 17.6 gives 18.
    // drawFitted stops shrinking at the same floor.
    font.setPixelSize(qMax(8, qRound(pixels)));
    font.setBold(bold);
    // Hinting is turned off and antialiasing preferred, so text is drawn from the outlines rather
    // than snapped to the pixel grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Draws the text centred in the rectangle, shrinking the font until it fits.
void drawFitted(QPainter& p, const QRectF& rect, const QString& text, const QString& family,
                qreal pixels, bool bold, const QColor& colour)
{
    QFont font = makeFont(family, pixels, bold);
    // Shrinks one pixel at a time while the text is wider than the box, and checks width only. For
    // example, text 90 px wide at 15 px in an 80 px box shrinks until it fits. The loop stops at 8
    // px even if the text is still too wide.
    while (font.pixelSize() > 8 && QFontMetricsF(font).horizontalAdvance(text) > rect.width())
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, Qt::AlignCenter, text);
}

// The gradient runs from the top edge of r to its bottom edge, so a fill with it changes colour
// only with y inside r.
QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// Draws a line glyph inside r in one colour, scaled to r's size.
void drawIcon(QPainter& p, Icon icon, const QRectF& r, const QColor& colour)
{
    const qreal w = r.width(), h = r.height();
    // The stroke grows with the box but is at least 1.6: a 26 px box gets 26/11 ≈ 2.36, and a 16
    // px box gets 1.6.
    const qreal stroke = qMax<qreal>(1.6, w / 11);
    QPen pen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Some cases change pen or brush (Refresh, Coin, Gear). Saving here and restoring at the end
    // keeps those changes from reaching the caller's later drawing.
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Insets 18% on every side: a 20 x 20 box leaves a 12.8 x 12.8 area for the glyph.
    const QRectF in = r.adjusted(w * 0.18, h * 0.18, -w * 0.18, -h * 0.18);
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Close:
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
        break;
    case Icon::Minimise:
        p.drawLine(QPointF(in.left(), in.center().y() + h * 0.12), QPointF(in.right(), in.center().y() + h * 0.12));
        break;
    case Icon::Maximise:
        // The frame's top is moved down 4% of the box height.
        p.drawRect(in.adjusted(0, h * 0.04, 0, 0));
        break;
    case Icon::Refresh: {
        // Qt arc angles are in sixteenths of a degree, counted anticlockwise from three o'clock.
        // The arc starts at 60° and sweeps 280°, leaving an 80° gap at the upper right.
        p.drawArc(in, 60 * 16, 280 * 16);
        const qreal a = 60 * M_PI / 180;
        // The arrow head sits where the arc starts, at 60° on the ellipse. The sine is subtracted
        // because screen y grows downward.
        const QPointF tip(in.center().x() + std::cos(a) * in.width() / 2,
                          in.center().y() - std::sin(a) * in.height() / 2);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        const qreal s = w * 0.2;
        p.drawPolygon(QPolygonF{tip + QPointF(-s, -s * 0.6), tip + QPointF(s * 0.9, -s * 0.2), tip + QPointF(0, s)});
        break;
    }
    // SMS and LMS share the speech bubble and differ only in the number of text lines inside it.
    case Icon::Sms:
    case Icon::Lms: {
        QPainterPath bubble;
        // The bubble's bottom is raised 14% of the height; its tail then runs down to the inner
        // box's bottom.
        const QRectF b = in.adjusted(0, 0, 0, -h * 0.14);
        bubble.addRoundedRect(b, w * 0.12, w * 0.12);
        bubble.moveTo(b.left() + b.width() * 0.25, b.bottom());
        bubble.lineTo(b.left() + b.width() * 0.18, in.bottom());
        bubble.lineTo(b.left() + b.width() * 0.45, b.bottom());
        p.drawPath(bubble);
        const int lines = icon == Icon::Sms ? 1 : 3;
        for (int i = 0; i < lines; ++i) {
            // The lines are spaced evenly: with three lines they sit at 1/4, 2/4 and 3/4 of the
            // bubble height, and a single line sits at the middle.
            const qreal y = b.top() + b.height() * (i + 1) / (lines + 1);
            p.drawLine(QPointF(b.left() + b.width() * 0.22, y), QPointF(b.right() - b.width() * 0.22, y));
        }
        break;
    }
    case Icon::Mms: {
        // A picture frame with a sun circle at the upper left and a mountain ridge drawn as a
        // polyline.
        p.drawRoundedRect(in, w * 0.08, w * 0.08);
        p.drawEllipse(QPointF(in.left() + in.width() * 0.3, in.top() + in.height() * 0.32), w * 0.07, w * 0.07);
        p.drawPolyline(QPolygonF{QPointF(in.left(), in.bottom() - in.height() * 0.1),
                                 QPointF(in.left() + in.width() * 0.4, in.top() + in.height() * 0.5),
                                 QPointF(in.left() + in.width() * 0.65, in.top() + in.height() * 0.72),
                                 QPointF(in.right(), in.top() + in.height() * 0.4)});
        break;
    }
    case Icon::Push: {
        QPainterPath bell;
        // Two cubic curves run from the lower left up to the top centre and down to the lower
        // right, and closing the path gives the bell's flat rim.
        bell.moveTo(in.left(), in.bottom() - h * 0.12);
        bell.cubicTo(in.left() + w * 0.12, in.bottom() - h * 0.3, in.left() + w * 0.05, in.top(),
                     in.center().x(), in.top());
        bell.cubicTo(in.right() - w * 0.05, in.top(), in.right() - w * 0.12, in.bottom() - h * 0.3,
                     in.right(), in.bottom() - h * 0.12);
        bell.closeSubpath();
        p.drawPath(bell);
        // Start 180° and sweep 180° draw the lower half of a small ellipse, the clapper under the
        // rim.
        p.drawArc(QRectF(in.center().x() - w * 0.1, in.bottom() - h * 0.18, w * 0.2, h * 0.2), 180 * 16, 180 * 16);
        break;
    }
    case Icon::History:
        p.drawEllipse(in);
        // The hands start at the centre, one pointing up and one pointing right.
        p.drawLine(in.center(), QPointF(in.center().x(), in.top() + in.height() * 0.22));
        p.drawLine(in.center(), QPointF(in.right() - in.width() * 0.25, in.center().y()));
        break;
    case Icon::Receipt: {
        const QRectF sheet = in.adjusted(w * 0.1, 0, -w * 0.1, 0);
        p.drawRect(sheet);
        for (int i = 1; i <= 3; ++i) {
            // Dividing by 4.5 puts the three lines at about 0.22, 0.44 and 0.67 of the sheet
            // height.
            const qreal y = sheet.top() + sheet.height() * i / 4.5;
            p.drawLine(QPointF(sheet.left() + sheet.width() * 0.2, y), QPointF(sheet.right() - sheet.width() * 0.2, y));
        }
        break;
    }
    case Icon::Coin: {
        // A coin with the won sign.
        p.drawEllipse(in);
        const QPointF c = in.center();
        const qreal u = in.width();
        // The sign is drawn with a pen 0.8 as thick as the ring, so it reads as lighter than the
        // coin's outline.
        QPen thin = pen;
        thin.setWidthF(stroke * 0.8);
        p.setPen(thin);
        p.drawPolyline(QPolygonF{c + QPointF(-0.26 * u, -0.2 * u), c + QPointF(-0.13 * u, 0.2 * u),
                                 c + QPointF(0, -0.08 * u), c + QPointF(0.13 * u, 0.2 * u),
                                 c + QPointF(0.26 * u, -0.2 * u)});
        p.drawLine(c + QPointF(-0.3 * u, 0), c + QPointF(0.3 * u, 0));
        break;
    }
    case Icon::People:
        p.drawEllipse(QPointF(in.center().x(), in.top() + in.height() * 0.28), in.width() * 0.2, in.height() * 0.22);
        // An upper-half arc (0° to 180°) whose box starts at 58% of the height gives the shoulders
        // under the head.
        p.drawArc(QRectF(in.left() + in.width() * 0.1, in.top() + in.height() * 0.58, in.width() * 0.8, in.height() * 0.8),
                  0, 180 * 16);
        break;
    case Icon::Gear: {
        // Eight teeth around a ring, with a hole in the middle.
        const QPointF c = in.center();
        // The teeth reach the outer radius, and the gaps between teeth drop to the rim at 0.74 of
        // it.
        const qreal outer = in.width() / 2, rim = outer * 0.74;
        QPainterPath gear;
        // Odd-even filling leaves the centre ellipse added below unfilled, because it lies inside
        // the outline.
        gear.setFillRule(Qt::OddEvenFill);
        QPolygonF outline;
        for (int k = 0; k < 8; ++k) {
            const qreal mid = k * M_PI / 4;
            // Each tooth adds four points around its middle angle k × 45°: the rim at ±0.30 rad
            // and the tip at ±0.17 rad. Over eight teeth this makes a 32-point outline.
            for (const auto& [da, r] : {std::pair{-0.30, rim}, std::pair{-0.17, outer}, std::pair{0.17, outer},
                                        std::pair{0.30, rim}})
                outline << c + QPointF(std::cos(mid + da) * r, std::sin(mid + da) * r);
        }
        gear.addPolygon(outline);
        gear.closeSubpath();
        gear.addEllipse(c, outer * 0.32, outer * 0.32);
        // The gear is filled rather than stroked, unlike the other glyphs.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(gear);
        break;
    }
    }
    p.restore();
}

} // namespace

// Copies the theme and the font family; the painter is const after this, so one instance can paint
// every picture.
PicturePainter::PicturePainter(const EditionTheme& theme, const QString& fontFamily)
    : m_theme(theme), m_family(fontFamily)
{
}

QImage PicturePainter::Paint(const PictureLook& picture) const
{
    // A premultiplied ARGB image cleared to transparent, so anything a method leaves unpainted
    // stays see-through in the PNG. Examples are rounded corners and the unpressed dark-bar icon
    // buttons.
    QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Any look without a case here would come back as a blank transparent image of the right size.
    switch (picture.look) {
    case Look::TopBar:
    case Look::BottomBar: PaintBar(image, picture); break;
    case Look::TopLogo:
    case Look::MenuLogo: PaintLogo(image, picture); break;
    case Look::LoginTitle: PaintLoginTitle(image); break;
    case Look::LoginDesc: PaintLoginDesc(image); break;
    case Look::Divider: PaintDivider(image); break;
    case Look::Phone: PaintPhone(image); break;
    case Look::UpdateForm: PaintUpdateForm(image); break;
    case Look::PushEvent: PaintPushEvent(image, picture); break;
    case Look::ListTitle: PaintListTitle(image, picture); break;
    case Look::Tab: PaintTab(image, picture); break;
    case Look::MenuButton: PaintMenuButton(image, picture); break;
    case Look::FillButton:
    case Look::LineButton:
    case Look::BarButton: PaintButton(image, picture); break;
    case Look::WindowIcon:
    case Look::ToolIcon: PaintIconButton(image, picture); break;
    }
    return image;
}

// A top bar is a primary gradient with a one-pixel deep line along its bottom. A bottom bar is a
// deep gradient with a lighter one-pixel line along its top.
void PicturePainter::PaintBar(QImage& image, const PictureLook& picture) const
{
    QPainter p(&image);
    const QRectF r = image.rect();
    if (picture.look == Look::TopBar) {
        p.fillRect(r, vertical(r, m_theme.primary.lighter(108), m_theme.primary));
        p.fillRect(QRectF(0, r.height() - 1, r.width(), 1), m_theme.deep);
    } else {
        p.fillRect(r, vertical(r, m_theme.deep.lighter(115), m_theme.deep));
        p.fillRect(QRectF(0, 0, r.width(), 1), m_theme.primary.lighter(120));
    }
}

// Draws a white round badge holding the wordmark's first character, with the wordmark, and on the
// menu logo also the shown name, beside it.
void PicturePainter::PaintLogo(QImage& image, const PictureLook& picture) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = image.rect();
    const bool menu = picture.look == Look::MenuLogo;
    if (menu)
        p.fillRect(r, vertical(r, m_theme.primary, m_theme.primary.darker(108)));
    else
        p.fillRect(r, vertical(r, m_theme.primary.lighter(108), m_theme.primary));
    // A round badge with the brand's initial, then the name.
    const qreal d = r.height() * (menu ? 0.56 : 0.62);
    // For the 150 x 64 menu logo: d = 35.84, and the badge sits at x 15.36, y 14.08, so its right
    // edge is at 51.2. For the 130 x 37 top logo: d ≈ 22.9, at x 7.4.
    const QRectF badge(r.height() * (menu ? 0.24 : 0.2), (r.height() - d) / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(badge);
    // The initial starts at 0.62 of the badge diameter (22 px on the menu logo) and is drawn in
    // the primary colour, against the white badge.
    drawFitted(p, badge, m_theme.wordmark.left(1), m_family, d * 0.62, true, m_theme.primary);
    // On the menu logo the text box starts at x 57.2 and is 88.8 wide, which leaves 4 px at the
    // right edge.
    const QRectF text(badge.right() + 6, 0, r.width() - badge.right() - 10, r.height());
    if (menu) {
        // On a 64 px logo the wordmark box covers y 6 to 34 and the shown name box covers y 32 to
        // 58.
        drawFitted(p, text.adjusted(0, 6, 0, -r.height() / 2 + 2), m_theme.wordmark, m_family, 17, true, Qt::white);
        drawFitted(p, text.adjusted(0, r.height() / 2, 0, -6), m_theme.displayName, m_family, 12, false,
                   QColor(255, 255, 255, 220));
    } else {
        drawFitted(p, text, m_theme.wordmark, m_family, 15, true, Qt::white);
    }
}

void PicturePainter::PaintLoginTitle(QImage& image) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = image.rect();
    // The wordmark uses the top 55% at up to 40 px. The shown name plus the fixed Korean phrase
    // sits below it at up to 17 px; both shrink to fit the width.
    drawFitted(p, QRectF(0, 4, r.width(), r.height() * 0.55), m_theme.wordmark, m_family, 40, true, m_theme.primary);
    drawFitted(p, QRectF(0, r.height() * 0.58, r.width(), r.height() * 0.36),
               m_theme.displayName + QStringLiteral(" 대량 문자 발송 서비스"), m_family, 17, false,
               QColor(0x55, 0x5B, 0x66));
}

void PicturePainter::PaintLoginDesc(QImage& image) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1 px inset keeps the 1 px border inside the image.
    const QRectF r = image.rect().adjusted(1, 1, -1, -1);
    p.setPen(QPen(m_theme.primary.lighter(150), 1));
    p.setBrush(m_theme.tint);
    p.drawRoundedRect(r, 10, 10);
    const QString lines[] = {
        QStringLiteral("단문·장문·포토 문자를 한 번에 대량으로 보내세요"),
        QStringLiteral("엑셀 주소록과 붙여넣기로 받는 사람을 손쉽게 등록"),
        QStringLiteral("예약 발송과 나누어 보내기, 수신거부 자동 관리"),
    };
    // For the 640 x 170 picture, rowHeight is 168 / 3.6 ≈ 46.7, so the rows start at about y 22,
    // 71 and 120.
    const qreal rowHeight = r.height() / 3.6;
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.top() + rowHeight * (0.45 + i * 1.05);
        p.setPen(Qt::NoPen);
        // The first row stands out with an accent bullet and a bold font; the other two have
        // primary bullets.
        p.setBrush(i == 0 ? m_theme.accent : m_theme.primary);
        p.drawEllipse(QPointF(r.left() + 30, y + rowHeight / 2), 5, 5);
        QRectF text(r.left() + 48, y, r.width() - 64, rowHeight);
        QFont font = makeFont(m_family, 15, i == 0);
        p.setFont(font);
        p.setPen(QColor(0x33, 0x38, 0x40));
        // Unlike drawFitted, this text keeps its 15 px size whatever its width.
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, lines[i]);
    }
}

// Horizontally fades from transparent at both ends to the full primary colour in the middle.
void PicturePainter::PaintDivider(QImage& image) const
{
    QPainter p(&image);
    const QRectF r = image.rect();
    QLinearGradient g(r.topLeft(), r.topRight());
    QColor edge = m_theme.primary;
    edge.setAlpha(0);
    g.setColorAt(0, edge);
    g.setColorAt(0.5, m_theme.primary);
    g.setColorAt(1, edge);
    p.fillRect(r, g);
}

// For the 334 x 430 column, the body covers x 14 to 320 and y 6 to 424, and the screen covers x 26
// to 308 and y 50 to 380.
void PicturePainter::PaintPhone(QImage& image) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = image.rect();
    const QRectF body = r.adjusted(14, 6, -14, -6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow is drawn first and 3 px lower, so the body covers it except along the bottom.
    p.drawRoundedRect(body.translated(0, 3), 34, 34);
    p.setBrush(vertical(body, QColor(0x3A, 0x3F, 0x47), QColor(0x22, 0x26, 0x2C)));
    p.drawRoundedRect(body, 34, 34);
    // The screen, where the title and the message text are edited.
    const QRectF screen = body.adjusted(12, 44, -12, -44);
    p.setBrush(Qt::white);
    p.drawRoundedRect(screen, 8, 8);
    p.setBrush(m_theme.primary);
    // The header strip is rounded on all four corners. The fill below covers its lower 12 px,
    // squaring the bottom corners so only the top ones stay rounded against the screen.
    p.drawRoundedRect(QRectF(screen.left(), screen.top(), screen.width(), 26), 8, 8);
    p.fillRect(QRectF(screen.left(), screen.top() + 14, screen.width(), 12), m_theme.primary);
    drawFitted(p, QRectF(screen.left(), screen.top(), screen.width(), 26), QStringLiteral("메시지 작성"),
               m_family, 13, true, Qt::white);
    // Speaker slot and home button.
    p.setBrush(QColor(0x55, 0x5B, 0x66));
    // A speaker slot centred 20 px below the body's top, and a home-button ring 22 px above its
    // bottom.
    p.drawRoundedRect(QRectF(body.center().x() - 30, body.top() + 20, 60, 6), 3, 3);
    p.setPen(QPen(QColor(0x60, 0x66, 0x70), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(body.center().x(), body.bottom() - 22), 12, 12);
}

// Paints a white form with a 64 px gradient header, an arrow-and-tray badge centred at y 150, a
// fixed message, a separator and a 6 px primary strip at the bottom.
void PicturePainter::PaintUpdateForm(QImage& image) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = image.rect();
    p.fillRect(r, Qt::white);
    const QRectF head(0, 0, r.width(), 64);
    p.fillRect(head, vertical(head, m_theme.primary.lighter(110), m_theme.deep));
    // A download arrow over a tray, in the middle of the form.
    const QPointF c(r.center().x(), 150);
    p.setPen(Qt::NoPen);
    p.setBrush(m_theme.tint);
    p.drawEllipse(c, 56, 56);
    QPen pen(m_theme.primary, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(c + QPointF(0, -28), c + QPointF(0, 16));
    p.drawPolyline(QPolygonF{c + QPointF(-16, 0), c + QPointF(0, 16), c + QPointF(16, 0)});
    p.drawPolyline(QPolygonF{c + QPointF(-28, 16), c + QPointF(-28, 30), c + QPointF(28, 30), c + QPointF(28, 16)});
    drawFitted(p, QRectF(0, 218, r.width(), 26), QStringLiteral("새 버전을 내려받고 있습니다"), m_family, 15, true,
               QColor(0x33, 0x38, 0x40));
    p.setPen(QPen(QColor(0xE1, 0xE4, 0xE8), 1));
    // The .5 puts the 1 px pen on a single pixel row, y 276 for the 387 px form, rather than
    // smearing it over two rows with antialiasing.
    p.drawLine(QPointF(20, r.height() - 110.5), QPointF(r.width() - 20, r.height() - 110.5));
    p.fillRect(QRectF(0, r.height() - 6, r.width(), 6), m_theme.primary);
}

void PicturePainter::PaintPushEvent(QImage& image, const PictureLook& picture) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = image.rect();
    p.fillRect(r, vertical(r, m_theme.tint, Qt::white));
    // The 56 px header holds a 32 px icon at y 12, which centres it vertically, and the title box
    // starts at x 56 just past the icon.
    const QRectF head(0, 0, r.width(), 56);
    p.fillRect(head, m_theme.primary);
    drawIcon(p, picture.icon, QRectF(16, 12, 32, 32), Qt::white);
    drawFitted(p, QRectF(56, 0, r.width() - 72, 56), m_theme.displayName + QStringLiteral(" ") + picture.label,
               m_family, 20, true, Qt::white);
    p.setPen(QPen(m_theme.primary.lighter(160), 2));
    p.setBrush(Qt::NoBrush);
    // An outlined panel from y 72 to 16 px above the bottom, framing the area below the header.
    p.drawRoundedRect(r.adjusted(16, 72, -16, -16), 12, 12);
}

// On a white strip, draws a 5 px primary stripe at the left, a 1 px grey line at the bottom, and
// the icon then the label. For the 48 px strip the 26 px icon sits at y 11.
void PicturePainter::PaintListTitle(QImage& image, const PictureLook& picture) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = image.rect();
    p.fillRect(r, Qt::white);
    p.fillRect(QRectF(0, 0, 5, r.height()), m_theme.primary);
    p.fillRect(QRectF(0, r.height() - 1, r.width(), 1), QColor(0xDD, 0xE1, 0xE6));
    drawIcon(p, picture.icon, QRectF(16, (r.height() - 26) / 2, 26, 26), m_theme.primary);
    p.setFont(makeFont(m_family, 16, true));
    p.setPen(QColor(0x2B, 0x30, 0x38));
    // The label is drawn at a fixed 16 px and is not shrunk to fit.
    p.drawText(QRectF(50, 0, r.width() - 60, r.height()), Qt::AlignVCenter | Qt::AlignLeft, picture.label);
}

// The tab shape runs 8 px past the image's bottom, so only its top corners appear rounded and the
// tab is open where it meets the panel below.
void PicturePainter::PaintTab(QImage& image, const PictureLook& picture) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = image.rect();
    QPainterPath shape;
    shape.addRoundedRect(r.adjusted(1, 2, -1, 8), 7, 7);
    p.setClipRect(r);
    if (picture.pressed) {
        // The chosen tab: white, a coloured marker on top, the label bold in the colour.
        p.fillPath(shape, Qt::white);
        // A 4 px primary marker along the chosen tab's top edge, just inside the shape.
        p.fillRect(QRectF(1, 2, r.width() - 2, 4), m_theme.primary);
        // The chosen tab's label box starts 1 px lower than the other tab's, and its text is bold
        // and up to 15 px instead of 14.
        drawFitted(p, r.adjusted(8, 5, -8, 0), picture.label, m_family, 15, true, m_theme.deep);
    } else {
        p.fillPath(shape, vertical(r, QColor(0xEE, 0xF0, 0xF3), QColor(0xDD, 0xE1, 0xE6)));
        p.setPen(QPen(QColor(0xC8, 0xCD, 0xD4), 1));
        p.drawPath(shape);
        drawFitted(p, r.adjusted(8, 4, -8, 0), picture.label, m_family, 14, false, QColor(0x5A, 0x60, 0x6B));
    }
}

void PicturePainter::PaintMenuButton(QImage& image, const PictureLook& picture) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = image.rect();
    // The pressed item gets the darker cell and the accent bar. The unpressed one is a primary
    // gradient with a faint 1 px line at its right edge, running from y 10 to 10 px above the
    // bottom, that separates neighbouring items.
    if (picture.pressed) {
        // The chosen item: a darker cell with a bright bar under it.
        p.fillRect(r, vertical(r, m_theme.deep, m_theme.deep.darker(112)));
        p.fillRect(QRectF(0, r.height() - 4, r.width(), 4), m_theme.accent);
    } else {
        p.fillRect(r, vertical(r, m_theme.primary.lighter(104), m_theme.primary.darker(104)));
        p.fillRect(QRectF(r.width() - 1, 10, 1, r.height() - 20), QColor(255, 255, 255, 60));
    }
    // The icon is 0.4 of the shorter side: 25.6 px for both the 70 x 64 and 108 x 64 items. It is
    // centred across the width, 8 px from the top.
    const qreal icon = qMin(r.width(), r.height()) * 0.4;
    drawIcon(p, picture.icon, QRectF((r.width() - icon) / 2, 8, icon, icon), Qt::white);
    // The label box covers the 20 px from 26 px above the bottom. The pressed flag doubles as the
    // bold flag, so only the chosen item's label is bold.
    drawFitted(p, QRectF(3, r.height() - 26, r.width() - 6, 20), picture.label, m_family, 12, picture.pressed, Qt::white);
}

void PicturePainter::PaintButton(QImage& image, const PictureLook& picture) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px border on pixel centres, and the extra bottom inset
    // leaves a row for the 1 px drop shadow. A 28 px button gets a body 26 px high.
    const QRectF r = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    // The corner radius is at most 6: 6 for a 28 px button, and 19 / 4 = 4.75 for a 21 px bar
    // button.
    const qreal radius = qMin<qreal>(6, r.height() / 4);
    const qreal shift = picture.pressed ? 1 : 0; // the label sinks when pressed
    // Labels start at half the body height, up to 15: 13 px on a 28 px button. The send and login
    // buttons use 0.4 instead: 17.6 (drawn at 18) and 28.
    qreal textSize = qMin<qreal>(15, r.height() * 0.5);
    if (picture.name == QLatin1String("BTN_SEND_MSG_NOR") || picture.name == QLatin1String("BTN_SEND_MSG_PRS")
        || picture.name == QLatin1String("BTN_LOGIN"))
        textSize = r.height() * 0.4;
    QColor fill, border, text;
    // Line buttons and any other look that reaches here get the outlined white scheme.
    switch (picture.look) {
    case Look::FillButton:
        fill = picture.pressed ? m_theme.deep : m_theme.primary;
        border = m_theme.deep;
        text = Qt::white;
        break;
    case Look::BarButton:
        fill = picture.pressed ? QColor(255, 255, 255, 70) : QColor(255, 255, 255, 24);
        border = QColor(255, 255, 255, picture.pressed ? 200 : 130);
        text = Qt::white;
        break;
    default:
        fill = picture.pressed ? m_theme.tint.darker(110) : Qt::white;
        border = picture.pressed ? m_theme.deep : m_theme.primary.lighter(125);
        text = picture.pressed ? m_theme.deep : m_theme.primary.darker(115);
        break;
    }
    // Only unpressed buttons off the dark bar get the drop shadow, 1 px below the body.
    if (!picture.pressed && picture.look != Look::BarButton) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 28));
        p.drawRoundedRect(r.translated(0, 1), radius, radius);
    }
    p.setPen(QPen(border, 1));
    if (picture.look == Look::FillButton && !picture.pressed)
        p.setBrush(vertical(r, fill.lighter(110), fill));
    else
        p.setBrush(fill);
    // Pressed buttons move down 1 px, into the row the drop shadow would use, so they look pushed
    // in.
    p.drawRoundedRect(r.translated(0, shift), radius, radius);
    if (picture.pressed && picture.look != Look::BarButton) {
        // Inner shadow along the top edge.
        p.setPen(QPen(QColor(0, 0, 0, 50), 2));
        p.drawLine(QPointF(r.left() + radius, r.top() + shift + 1.5), QPointF(r.right() - radius, r.top() + shift + 1.5));
    }
    // The label box moves with the body, so the text sinks by the same 1 px.
    drawFitted(p, r.adjusted(4, shift, -4, shift), picture.label, m_family, textSize, true, text);
}

void PicturePainter::PaintIconButton(QImage& image, const PictureLook& picture) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1 px inset keeps the badge and any border inside the image.
    const QRectF r = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    QColor glyph;
    // Chooses the badge and glyph colours in three cases. Close always gets a filled badge. Other
    // dark-bar icons get a dark overlay only when pressed. The rest get an outlined box like the
    // line buttons.
    if (picture.icon == Icon::Close) {
        // The close button sits on the dark title bars and on white panels (the picker,
        // the hand-entry window) alike: a filled badge carries its white cross on both.
        glyph = Qt::white;
        p.setPen(Qt::NoPen);
        p.setBrush(picture.pressed ? QColor(0xE0, 0x48, 0x48) : m_theme.deep);
        p.drawRoundedRect(r, 4, 4);
    } else if (picture.onDark) {
        glyph = Qt::white;
        if (picture.pressed) {
            p.setPen(Qt::NoPen);
            p.setBrush(picture.icon == Icon::Close ? QColor(0xE0, 0x48, 0x48) : QColor(0, 0, 0, 80));
            p.drawRoundedRect(r, 4, 4);
        }
    } else {
        p.setPen(QPen(picture.pressed ? m_theme.deep : m_theme.primary.lighter(125), 1));
        p.setBrush(picture.pressed ? m_theme.tint.darker(110) : Qt::white);
        p.drawRoundedRect(r, 4, 4);
        glyph = picture.pressed ? m_theme.deep : m_theme.primary;
    }
    const qreal shift = picture.pressed ? 1 : 0;
    // The glyph box sits 2 px inside the badge and moves down 1 px when pressed, matching the
    // buttons.
    drawIcon(p, picture.icon, r.adjusted(2, 2 + shift, -2, -2 + shift), glyph);
}
