#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Decodes pictures of the resource library on a thread of its own, ahead of the picture
// module asking for them: the start-up's first windows are built on the main thread while
// their pictures are decoded beside it. Each picture is handed out once. One that the thread
// has not begun when it is asked for is decoded by the asker (the thread then skips it), so
// an asker waits only for a picture already being decoded, never for the work before it.
class PicturePrefetch
{
public:
    // Starts decoding `names`, in this order, from the library at `libraryPath` (read once).
    PicturePrefetch(const QString& libraryPath, const QStringList& names);
    // Stops after the picture being decoded and waits for the thread.
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    const QString& LibraryPath() const { return m_libraryPath; }
    // The picture of that name (any case), once: decoded by the thread, or here when the
    // thread has not begun it. Nothing when it was not asked for or was handed out already;
    // a null picture when the library lacks it or it does not decode (the asker's own
    // decoding then meets and reports the fault).
    std::optional<QImage> Take(const QString& name);

private:
    enum class State {
        Waiting,
        Decoding,
        Decoded,
        Gone, // handed out
    };
    struct Entry
    {
        QString key; // upper-cased name
        State state = State::Waiting;
        QImage picture;
    };

    void Run();
    QImage Decode(const QString& name) const;
    // The next waiting entry, marked as being decoded; null at the end or when stopping.
    Entry* Next();

    const QString m_libraryPath;
    std::vector<Entry> m_entries;
    std::mutex m_mutex;
    std::condition_variable m_decoded;
    bool m_stop = false;
    std::thread m_thread;
};
