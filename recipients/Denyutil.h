#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The local copy of the account's opt-out list ("qldenylist.txt" in the documents folder):
// one number a line, each line enciphered with the built-in key and Base64-encoded, CR LF
// after every line. Every instance works on the one in-memory list that the opt-out reply
// object holds (ProtocolModule->denyList->phones, sorted, each number once).
//
// The saved date "maxdentdate" moves only after a full download succeeded and its cache
// was saved, so a failed download never makes an old cache look current.
class DenyUtil
{
public:
    // Where the staleness check reports a failed date query (the main window's message
    // box). Without one the message only reaches the log.
    using MessageSink = std::function<void(const QString& text)>;

    // What a refresh before a filtered send left in memory.
    enum class Refresh {
        CacheCurrent,            // the cache was current and has been loaded
        Downloaded,              // the full list was downloaded (and saved when possible)
        DownloadFailedCacheUsed, // the download failed: the existing cache was loaded
        NoList,                  // no list at all: the send must not go out unfiltered
    };

    static constexpr int kFullListScale = 500000;

    // Loads the cache file when there is one.
    explicit DenyUtil(MessageSink showMessage = {});
    ~DenyUtil();
    DenyUtil(const DenyUtil&) = delete;
    DenyUtil& operator=(const DenyUtil&) = delete;

    void SetMessageSink(MessageSink showMessage) { m_showMessage = std::move(showMessage); }

    // Replaces the in-memory numbers with the file's; lines that do not decipher are
    // skipped. False (list unchanged) when there is no file or it cannot be read.
    bool LoadFileDenyList();
    // Writes the list as the cache file through a temporary name renamed into place; false
    // (old file untouched) when anything fails.
    bool SaveFileDenyList(const QStringList& pDenyList);
    bool SaveFileDenyList();

    bool IsDenyNumber(const QString& phone) const;
    // From memory only; the file stays.
    void RemoveDenyNumber(const QString& phone);

    // True when the cache must be fetched again: no cache file, or the service's latest
    // opt-out date is greater than the saved one. Posts the date query when a file exists.
    bool IsExitstDenyList(QObject* form);

    // The refresh before a filtered send: the cache when it is current, else the full list
    // from the service; a failed download falls back to the cache file.
    Refresh RefreshDenyList(QObject* form);

    QString GetDenyListPath() const;
    static QString GetDenyListFileName();

private:
    bool DownloadFullList(QObject* form);
    void ShowMessage(const QString& text) const;

    MessageSink m_showMessage;
    // The service's date from the last successful date query of this instance; written as
    // "maxdentdate" only once the list it stands for is saved.
    QString m_queriedDate;
};
