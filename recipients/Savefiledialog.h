#pragma once

#include <QString>

class QWidget;

// The save dialog of the list exports: it opens with an empty file name, adds the default
// extension to a name typed without one, and answers the chosen path, or an empty text when
// the user cancelled. Shown through the dialog seam like every modal window.
namespace SaveFileDialog {

QString Ask(QWidget* owner, const QString& title, const QString& defaultSuffix);

} // namespace SaveFileDialog
