#pragma once

class QObject;

// The busy overlay that the job wait shows over a window when a reply takes longer than
// 2 s. The main window supplies the real one (its frame dock manager); without one set,
// the wait shows nothing.
class IProgressOverlay
{
public:
    virtual ~IProgressOverlay() = default;
    virtual void ShowProgress(QObject* form) = 0;
    virtual void HideProgress() = 0;
};
