#pragma once

#include <QRect>
#include <QString>

class PictureButton;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The plain controls the windows build in code: each gets its object name (tests and style
// sheets find controls by it) and, when bounds are given, its place in the parent. Labels
// never read their text as rich text, since much of it comes from the service.
namespace ControlMaker {

QFrame* MakePanel(QWidget* parent, const char* name, const QRect& bounds = QRect());
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& bounds = QRect());
PictureButton* MakeButton(QWidget* parent, const char* name, const QString& hint, const QRect& bounds = QRect());
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& hint, const QRect& bounds = QRect());
QComboBox* MakeSelector(QWidget* parent, const char* name);

// Shows a picture of the resource library on a label. A picture the library lacks leaves the
// control empty and is logged under `where`; the window still works.
void SetPicture(QLabel* control, const char* name, const QString& where);

} // namespace ControlMaker
