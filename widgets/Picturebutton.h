#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

// A picture that acts as a button: it shows its normal picture ("..._NOR") and its
// pressed picture ("..._PRS") while the mouse is held down on it, and reports a click when
// the mouse is released over it. A selected button (the chosen message type, top menu or
// send tab) keeps showing its pressed picture. Pictures come by name from the picture
// module (UtilModule).
class PictureButton : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit PictureButton(QWidget* parent = nullptr);

    // Uses base + "_NOR" and base + "_PRS".
    void SetPictureBase(const QString& base);
    // For pairs whose names do not follow one base (the attachment button). Without a
    // pressed name the picture never changes. Shows the normal picture at once; a picture
    // the library lacks leaves the button with the picture it had (logged).
    void SetPictures(const QString& normalName, const QString& pressedName);

    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }

    // The name of the picture on screen; empty before any picture was set.
    QString CurrentPicture() const { return m_current; }

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // again: fetch the picture even when it is the one shown (the library may have changed).
    void ShowPicture(const QString& name, bool again = false);
    void ShowResting();

    QString m_normalName;
    QString m_pressedName;
    QString m_current;
    bool m_selected = false;
    bool m_pressed = false;
    int m_tag = 0;
};
