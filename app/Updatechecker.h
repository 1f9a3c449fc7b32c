#pragma once

class QWidget;

// The version check at program start. The main window keeps one.
class UpdateChecker
{
public:
    // Sends the version request ahead: its answer travels while the caller goes on with
    // work that makes no request, and CheckVersion then waits for it instead of asking.
    void StartCheck(QWidget* mainForm);
    // Asks the service for the current and the oldest accepted version (or waits for the
    // answer StartCheck asked for) and compares them with the program's own version.
    // True: go on with the start (no update, the user declined, or no answer). False: an
    // update was started and the program must end.
    bool CheckVersion(QWidget* mainForm);

private:
    bool AskForUpdate(QWidget* mainForm);
    void RunUpdate(QWidget* mainForm);

    bool m_started = false;
};
