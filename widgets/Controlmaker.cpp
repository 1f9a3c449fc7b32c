/*
 * Thin builders for the plain controls that windows create in code. Each one goes through the Make
 * template, which names the control and places it when bounds are not null, and then adds the
 * single setting its kind needs. SetPicture loads a label's picture from the resource module.
 */
#include "widgets/Controlmaker.h"

#include "platform/CodeSite.h"
#include "service/Utilmodule.h"
#include "widgets/Picturebutton.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace ControlMaker {

QFrame* MakePanel(QWidget* parent, const char* name, const QRect& bounds)
{
    return Make<QFrame>(parent, name, bounds);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& bounds)
{
    auto* label = Make<QLabel>(parent, name, bounds);
    // The format is set before the text, so the text is never interpreted as markup, not even
    // once.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

PictureButton* MakeButton(QWidget* parent, const char* name, const QString& hint, const QRect& bounds)
{
    auto* button = Make<PictureButton>(parent, name, bounds);
    button->setToolTip(hint);
    return button;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& hint, const QRect& bounds)
{
    auto* edit = Make<QLineEdit>(parent, name, bounds);
    edit->setPlaceholderText(hint);
    return edit;
}

QComboBox* MakeSelector(QWidget* parent, const char* name)
{
    // An empty QRect is null, so Make leaves the selector unplaced and a layout or a later
    // setGeometry positions it.
    auto* selector = Make<QComboBox>(parent, name, QRect());
    selector->setEditable(false);
    return selector;
}

void SetPicture(QLabel* control, const char* name, const QString& where)
{
    // When UtilModule is not set, the label keeps its current pixmap and nothing is logged.
    if (!UtilModule)
        return;
    try {
        // A std::exception from GetBitmap skips setPixmap, so the label keeps its previous pixmap.
        // Exceptions of other types are not caught here.
        control->setPixmap(UtilModule->GetBitmap(QLatin1String(name)));
    } catch (const std::exception& e) {
        CodeSite::SendException(where, e);
    }
}

} // namespace ControlMaker
