#pragma once

#include <functional>

class QDialog;

// Every modal window of the program is shown through here. A test installs a handler and
// answers each window as a user would (reading its text, pressing its buttons) instead of
// waiting for it to come up; without a handler the window runs its own modal loop.
namespace DialogSeam {

// Gets the dialog that would be shown modally and returns its result.
using Handler = std::function<int(QDialog& dialog)>;

// Shows the dialog modally, or hands it to the installed handler. Returns the result.
int Exec(QDialog& dialog);
// For dialogs that override exec() themselves: true while a handler is installed, and the
// handler's answer for the dialog.
bool HasHandler();
int Answer(QDialog& dialog);

// Installs the handler (an empty one restores the modal loops); returns the previous one.
Handler SetHandler(Handler handler);

} // namespace DialogSeam
