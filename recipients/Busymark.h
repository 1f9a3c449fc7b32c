#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

// The busy mark of a handler that starts a request or a long loop: the tag of its own
// control reads 1 while it runs, and a second start meanwhile (from the message loop that
// the wait pumps) finds it taken and does nothing.
class BusyMark
{
public:
    explicit BusyMark(QObject* control) : m_control(control)
    {
        m_taken = control && control->property("Tag").toInt() != 1;
        if (m_taken)
            control->setProperty("Tag", 1);
    }
    ~BusyMark()
    {
        if (m_taken && m_control)
            m_control->setProperty("Tag", 0);
    }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

    // False when the control was busy already: the caller stops.
    bool Taken() const { return m_taken; }

    static bool IsBusy(const QObject* control) { return control && control->property("Tag").toInt() == 1; }

private:
    QPointer<QObject> m_control;
    bool m_taken = false;
};
