#pragma once

#include <QByteArray>

// The web engine reports on itself to the terminal: Chromium's own log, Qt WebEngine's
// start-up report (OpenGL set-up, the engine's switches), its notice that the sandbox is off
// and the pages' console messages. None of it is the program's, and it buried the program's
// own lines, so it stays off unless QUILLON_WEBENGINE_LOG is set (to anything but "0"); Qt's
// logging rules (QT_LOGGING_RULES) still turn single categories back on.
class WebEngineDiagnostics
{
public:
    // Before the application object and before any thread: the engine's switches are set in
    // the environment, which it reads when it starts.
    static void KeepOffTerminal();

    // The engine's switches as given, with Chromium's log limited to fatal errors, unless they
    // set a log level or turn logging on themselves.
    static QByteArray QuietSwitches(const QByteArray& given);

    static constexpr char kSwitchesVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    static constexpr char kShowVariable[] = "QUILLON_WEBENGINE_LOG";
};
