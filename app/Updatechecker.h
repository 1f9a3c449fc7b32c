#pragma once

class QWidget;

// The version check at program start. Holds no state; the main window keeps one.
class UpdateChecker
{
public:
    // Asks the service for the current and the oldest accepted version and compares them
    // with the program's own version. True: go on with the start (no update, the user
    // declined, or no answer). False: an update was started and the program must end.
    bool CheckVersion(QWidget* mainForm);

private:
    bool AskForUpdate(QWidget* mainForm);
    void RunUpdate(QWidget* mainForm);
};
