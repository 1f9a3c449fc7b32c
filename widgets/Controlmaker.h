#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <type_traits>

class PictureButton;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

// The plain controls the windows build in code: each gets its object name (tests and style
// sheets find controls by it) and, when bounds are given, its place in the parent. Labels
// never read their text as rich text, since much of it comes from the service.
namespace ControlMaker {

// Any control (or other object a window owns, such as a timer), named and, when bounds are
// given, placed.
template <typename Control>
Control* Make(QWidget* parent, const char* name, const QRect& bounds = QRect())
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QWidget, Control>) {
        if (!bounds.isNull())
            control->setGeometry(bounds);
    }
    return control;
}

QFrame* MakePanel(QWidget* parent, const char* name, const QRect& bounds = QRect());
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& bounds = QRect());
PictureButton* MakeButton(QWidget* parent, const char* name, const QString& hint, const QRect& bounds = QRect());
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& hint, const QRect& bounds = QRect());
QComboBox* MakeSelector(QWidget* parent, const char* name);

// Shows a picture of the resource library on a label. A picture the library lacks leaves the
// control empty and is logged under `where`; the window still works.
void SetPicture(QLabel* control, const char* name, const QString& where);

} // namespace ControlMaker
