#pragma once

class QString;
class QWidget;

// A refused login's question, shared by the program's login and the manager login.
namespace LoginRefusal {

// Asks `question` in the system message box over `owner` (caption "안내", the question icon,
// Korean Yes and No); on Yes the service's home page opens in the browser.
void Ask(QWidget* owner, const QString& question);

} // namespace LoginRefusal
