#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

// The look the paste and merge frames share beyond the plain controls, so that both
// look the same.
namespace FrameStyle {

// The frames' font: "나눔바른고딕" of 12 pixels.
void SetFrameFont(QWidget* frame);
// A white panel without a border.
QFrame* WhitePanel(QWidget* parent, const char* name);
// A label of red plain text in the pixel size given.
QLabel* RedLabel(QWidget* parent, const char* name, const QString& text, int pixelSize);

} // namespace FrameStyle
