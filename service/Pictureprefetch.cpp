/*
 * Decodes the listed pictures on a worker thread started by the constructor. Run claims each
 * Waiting entry as Decoding under the mutex, decodes it outside the lock with its own library
 * reader, then stores it as Decoded and notifies. Take either claims a Waiting entry itself, marks
 * it Gone and decodes it with a fresh reader, or waits on the condition variable until the thread
 * finishes that entry. The destructor sets m_stop so that Next returns null, then joins the
 * thread.
 */
#include "service/Pictureprefetch.h"

#include "platform/PeResourceReader.h"
#include "service/Resourcepicture.h"

#include <utility>

PicturePrefetch::PicturePrefetch(const QString& libraryPath, const QStringList& names) : m_libraryPath(libraryPath)
{
    m_entries.reserve(size_t(names.size()));
    for (const QString& name : names)
        m_entries.push_back({name.toUpper(), State::Waiting, {}});
    // The thread starts only after m_entries is filled. The vector never grows after that, so
    // entry pointers held by Run stay valid.
    m_thread = std::thread([this] { Run(); });
}

PicturePrefetch::~PicturePrefetch()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_thread.join();
}

PicturePrefetch::Entry* PicturePrefetch::Next()
{
    std::lock_guard lock(m_mutex);
    if (m_stop)
        return nullptr;
    for (Entry& entry : m_entries) {
        if (entry.state == State::Waiting) {
            entry.state = State::Decoding;
            return &entry;
        }
    }
    return nullptr;
}

void PicturePrefetch::Run()
{
    PeResourceReader library;
    const bool open = library.Open(m_libraryPath);
    while (Entry* entry = Next()) {
        // If the library failed to open, every claimed entry still reaches Decoded with a null
        // picture, so no Take waits forever.
        QImage picture = open ? ResourcePicture::Decode(library, entry->key) : QImage();
        std::lock_guard lock(m_mutex);
        entry->picture = std::move(picture);
        entry->state = State::Decoded;
        m_decoded.notify_all();
    }
}

std::optional<QImage> PicturePrefetch::Take(const QString& name)
{
    const QString key = name.toUpper();
    std::unique_lock lock(m_mutex);
    for (Entry& entry : m_entries) {
        // With duplicate names, each Take serves the first entry of that name that is not yet
        // Gone.
        if (entry.key != key || entry.state == State::Gone)
            continue;
        if (entry.state == State::Waiting) {
            entry.state = State::Gone;
            lock.unlock();
            return Decode(key);
        }
        // The entry is Decoding or Decoded here. Run always finishes an entry it has claimed, even
        // while stopping, so this wait ends.
        m_decoded.wait(lock, [&entry] { return entry.state == State::Decoded; });
        entry.state = State::Gone;
        return std::exchange(entry.picture, QImage());
    }
    return std::nullopt;
}

QImage PicturePrefetch::Decode(const QString& name) const
{
    PeResourceReader library;
    return library.Open(m_libraryPath) ? ResourcePicture::Decode(library, name) : QImage();
}
