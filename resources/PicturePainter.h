/*
 * Holds an edition's theme and a font family and turns a PictureLook into a QImage. Paint is the
 * only public entry. The private Paint* helpers each draw onto the image passed in by reference;
 * some also read the picture, while others work from the theme and font alone.
 */
#pragma once

#include "resources/EditionTheme.h"
#include "resources/PictureCatalog.h"

#include <QImage>
#include <QString>

// Draws one skin picture in an edition's colours. Needs a QGuiApplication (fonts).
class PicturePainter
{
public:
    // Copies the theme into m_theme, so the painter does not depend on the caller's object staying
    // alive.
    PicturePainter(const EditionTheme& theme, const QString& fontFamily);
    QImage Paint(const PictureLook& picture) const;

private:
    void PaintBar(QImage& image, const PictureLook& picture) const;
    void PaintLogo(QImage& image, const PictureLook& picture) const;
    void PaintLoginTitle(QImage& image) const;
    void PaintLoginDesc(QImage& image) const;
    void PaintDivider(QImage& image) const;
    void PaintPhone(QImage& image) const;
    void PaintUpdateForm(QImage& image) const;
    void PaintPushEvent(QImage& image, const PictureLook& picture) const;
    void PaintListTitle(QImage& image, const PictureLook& picture) const;
    void PaintTab(QImage& image, const PictureLook& picture) const;
    void PaintMenuButton(QImage& image, const PictureLook& picture) const;
    void PaintButton(QImage& image, const PictureLook& picture) const;
    void PaintIconButton(QImage& image, const PictureLook& picture) const;

    // Held by value and never changed after construction, so Paint and every helper read the same
    // colours.
    EditionTheme m_theme;
    // Font family name used for the text the helpers draw.
    QString m_family;
};
