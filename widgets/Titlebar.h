#pragma once

#include <QRect>
#include <QString>

class PictureButton;
class QFrame;
class QLabel;
class QWidget;

// The picture title bar of the program's frameless windows: the top panel "PanelTop" with
// the top picture "ImageTopFrame" across it, the logo picture "ImageTopLog", a bold title,
// the minimise "ImageMini" and close "ImageExit" picture buttons, and the top picture and
// the logo as handles by which the window is dragged. Each window gives the texts and
// places its designer gave it and wires the buttons itself; a window that drags by more
// of itself (the panel, its bottom bar) installs those handles itself.
class TitleBar
{
public:
    // What a window's bar holds besides the top picture and the logo.
    struct Design
    {
        // The bold title, under its designed name; no text: no title.
        const char* titleName = "Label2";
        QString title;
        // White letters on the top picture; else the window's text colour.
        bool whiteTitle = true;
        bool mini = true;
        QString miniHint;
        QString exitHint;
    };

    // The places of a window of fixed size, within the panel (width by 37 at the window's
    // top). A place without a size takes the size of its picture once that is loaded.
    struct Places
    {
        int width = 0;
        QRect logo = QRect(0, 0, 130, 37);
        QRect title = QRect(140, 10, 200, 18);
        QRect mini;
        QRect exit;
    };

    static constexpr int kHeight = 37;

    // A bar at fixed places across the top of a window of fixed size.
    static TitleBar Place(QWidget* window, const Design& design, const Places& places);
    // A bar laid out across the top of a window that may be resized, for the window's own
    // layout to take: the top picture stretched over the whole panel, and over it a row of
    // the logo, the title and, at the right end, the buttons. The row and the title drag
    // the window too.
    static TitleBar Lay(QWidget* window, const Design& design);

    // The pictures of the resource library: the top picture (a window may have its own),
    // the logo and the buttons'. A picture the library lacks leaves its piece without one
    // (logged, the top picture's under where); the window still works. The top picture
    // then stands beneath the other pieces.
    void LoadPictures(const QString& where, const char* topPicture = "BG_MAIN_TOP") const;

    // The window's controls of the designed names that take the pieces; none named for a
    // piece the window's design lacks.
    struct Controls
    {
        QFrame** panel = nullptr;
        QLabel** frame = nullptr;
        PictureButton** logo = nullptr;
        QLabel** title = nullptr;
        PictureButton** mini = nullptr;
        PictureButton** exit = nullptr;
    };
    void HandOut(const Controls& controls) const;

    QFrame* panel = nullptr;
    QLabel* frame = nullptr;
    PictureButton* logo = nullptr;
    QLabel* title = nullptr;
    PictureButton* mini = nullptr; // null when the window has no minimise button
    PictureButton* exit = nullptr;

private:
    bool m_laidOut = false;
    // Pieces whose places had no size: they take their pictures' sizes.
    bool m_fitLogo = false;
    bool m_fitButtons = false;
};
