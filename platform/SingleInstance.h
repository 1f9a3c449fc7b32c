#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// One running instance per user: a lock file and a local socket named after the program in
// the user's runtime folder. A second start finds the lock, asks the first instance over the
// socket to raise its window, and ends.
// The socket is a plain Unix-domain stream socket served through the event loop, so that the
// program does not load a network library before its first window for this alone.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True for the first instance, which then listens for the raise requests of later ones.
    bool IsFirst() const { return m_first; }
    // From a later instance: asks the first to raise its window; false when it did not answer.
    bool AskFirstToRaise(int timeoutMs = 2000) const;

signals:
    void RaiseRequested();

private:
    void Listen();
    void AcceptPeers();

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    int m_listener = -1;
    QSocketNotifier* m_listenerNotifier = nullptr;
    bool m_first = false;
};
