#include "widgets/Dialogseam.h"

#include <QDialog>

namespace DialogSeam {

namespace {
Handler& Installed()
{
    static Handler handler;
    return handler;
}
} // namespace

bool HasHandler() { return static_cast<bool>(Installed()); }

int Answer(QDialog& dialog)
{
    // A copy: the handler may install another one while it answers.
    const Handler handler = Installed();
    const int result = handler(dialog);
    dialog.setResult(result);
    if (dialog.isVisible())
        dialog.hide();
    return result;
}

int Exec(QDialog& dialog) { return HasHandler() ? Answer(dialog) : dialog.exec(); }

Handler SetHandler(Handler handler)
{
    Handler previous = std::move(Installed());
    Installed() = std::move(handler);
    return previous;
}

} // namespace DialogSeam
