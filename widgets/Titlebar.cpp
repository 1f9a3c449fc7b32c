/*
 * Builds a frameless window's picture title bar in one of two ways. Place sets each piece at fixed
 * coordinates; Lay stacks the stretched top picture and a row of logo, title and buttons in one
 * grid cell. Either way the result is a TitleBar whose pointers the window copies into its own
 * fields through HandOut. LoadPictures then gives the pieces their pictures, sizing them by the
 * m_laidOut and fit flags the builder set.
 */
#include "widgets/Titlebar.h"

#include "widgets/Controlmaker.h"
#include "widgets/Dragmover.h"
#include "widgets/Picturebutton.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// A piece at its place; a place without a size only moves it (its picture sizes it later).
template <typename Piece>
Piece* MakeAt(QWidget* parent, const char* name, const QRect& place)
{
    auto* piece = ControlMaker::Make<Piece>(parent, name);
    // An empty rect such as the default QRect() only moves the piece to its top-left and leaves
    // its size to LoadPictures.
    if (place.isEmpty())
        piece->move(place.topLeft());
    else
        piece->setGeometry(place);
    return piece;
}

QLabel* MakeTitle(QWidget* parent, const TitleBar::Design& design)
{
    auto* title = ControlMaker::MakeLabel(parent, design.titleName, design.title);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    if (design.whiteTitle)
        title->setStyleSheet(QStringLiteral("color: white;"));
    return title;
}

template <typename Piece>
void Give(Piece** control, Piece* piece)
{
    // Null slots in Controls are skipped, so a window names only the pieces it keeps.
    if (control)
        *control = piece;
}

} // namespace

TitleBar TitleBar::Place(QWidget* window, const Design& design, const Places& places)
{
    TitleBar bar;
    bar.panel = ControlMaker::MakePanel(window, "PanelTop", QRect(0, 0, places.width, kHeight));
    bar.frame = ControlMaker::MakeLabel(bar.panel, "ImageTopFrame", QString(), QRect(0, 0, places.width, kHeight));
    bar.logo = MakeAt<PictureButton>(bar.panel, "ImageTopLog", places.logo);
    if (!design.title.isEmpty()) {
        bar.title = MakeTitle(bar.panel, design);
        bar.title->setGeometry(places.title);
    }
    if (design.mini) {
        bar.mini = MakeAt<PictureButton>(bar.panel, "ImageMini", places.mini);
        bar.mini->setToolTip(design.miniHint);
    }
    bar.exit = MakeAt<PictureButton>(bar.panel, "ImageExit", places.exit);
    bar.exit->setToolTip(design.exitHint);
    bar.m_fitLogo = places.logo.isEmpty();
    // Judged by the exit place alone, yet it also governs how the mini button is sized.
    bar.m_fitButtons = places.exit.isEmpty();
    // In this form only the top picture and the logo drag the window.
    for (QWidget* handle : {static_cast<QWidget*>(bar.frame), static_cast<QWidget*>(bar.logo)})
        DragMover::Install(handle);
    return bar;
}

TitleBar TitleBar::Lay(QWidget* window, const Design& design)
{
    TitleBar bar;
    bar.m_laidOut = true;
    bar.panel = ControlMaker::MakePanel(window, "PanelTop");
    bar.panel->setFixedHeight(kHeight);
    auto* grid = new QGridLayout(bar.panel);
    grid->setContentsMargins(0, 0, 0, 0);
    bar.frame = ControlMaker::MakeLabel(bar.panel, "ImageTopFrame", QString());
    bar.frame->setScaledContents(true);
    // The Ignored policy lets the picture stretch to any panel size without its own size hint
    // pushing on the panel.
    bar.frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    grid->addWidget(bar.frame, 0, 0);

    auto* rowArea = new QWidget(bar.panel);
    auto* row = new QHBoxLayout(rowArea);
    row->setContentsMargins(0, 0, 6, 0);
    row->setSpacing(6);
    bar.logo = ControlMaker::Make<PictureButton>(rowArea, "ImageTopLog");
    row->addWidget(bar.logo);
    if (!design.title.isEmpty()) {
        bar.title = MakeTitle(rowArea, design);
        row->addWidget(bar.title);
    }
    // The stretch pushes mini and exit to the right end, and the 6-pixel right margin keeps exit
    // off the edge.
    row->addStretch(1);
    if (design.mini) {
        bar.mini = ControlMaker::MakeButton(rowArea, "ImageMini", design.miniHint);
        row->addWidget(bar.mini);
    }
    bar.exit = ControlMaker::MakeButton(rowArea, "ImageExit", design.exitHint);
    row->addWidget(bar.exit);
    // Sharing cell (0, 0) with the frame lays the row over the stretched picture.
    grid->addWidget(rowArea, 0, 0);

    for (QWidget* handle :
         {static_cast<QWidget*>(bar.frame), static_cast<QWidget*>(bar.logo), static_cast<QWidget*>(bar.title), rowArea})
        if (handle)
            DragMover::Install(handle);
    return bar;
}

void TitleBar::HandOut(const Controls& controls) const
{
    Give(controls.panel, panel);
    Give(controls.frame, frame);
    Give(controls.logo, logo);
    Give(controls.title, title);
    Give(controls.mini, mini);
    Give(controls.exit, exit);
}

void TitleBar::LoadPictures(const QString& where, const char* topPicture) const
{
    ControlMaker::SetPicture(frame, topPicture, where);
    logo->SetPictures(QStringLiteral("BG_TOP_LOGO"), QString());
    if (m_fitLogo)
        logo->adjustSize();
    for (PictureButton* button : {mini, exit}) {
        if (!button)
            continue;
        button->SetPictureBase(button == exit ? QStringLiteral("BTN_CLOSE") : QStringLiteral("BTN_MINI"));
        // In a row the buttons keep their pictures' size; at fixed places, the places'.
        if (m_laidOut)
            button->setFixedSize(button->sizeHint());
        else if (m_fitButtons)
            button->adjustSize();
    }
    // Keeps the top picture beneath the logo, title and buttons that share the panel.
    frame->lower();
}
