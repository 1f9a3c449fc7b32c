#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Reads resources out of a Windows PE file (PE32 or PE32+) as plain data: the file is read
// into memory and its headers and resource directory are walked by hand. Nothing in the
// file is ever mapped as code or executed, so a library fetched from the network can hold
// nothing but pictures as far as this program is concerned.
//
// Every offset, count and size read from the file is checked against the file before it
// is used; a damaged or hostile file makes Open or Find fail, never read out of bounds.
class PeResourceReader
{
public:
    static constexpr std::uint32_t kRtRcData = 10;
    // Edition libraries are a few megabytes; anything far larger is not one of them.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    PeResourceReader() = default;

    // Reads the file and checks its PE headers. False (with ErrorString) when the file
    // cannot be read or is not a PE file.
    bool Open(const QString& path);
    // The same for bytes already in memory.
    bool OpenData(const QByteArray& data);
    bool IsOpen() const { return m_open; }
    QString ErrorString() const { return m_error; }

    // The bytes of the RCDATA resource of that name, compared without regard to case; of
    // several languages the first listed one. False when there is no such resource or the
    // directory leading to it is damaged.
    bool FindRcData(const QString& name, QByteArray* bytes) const;
    bool HasRcData(const QString& name) const;
    // The names of all named RCDATA resources, in directory order.
    QStringList RcDataNames() const;

private:
    struct Section
    {
        std::uint32_t virtualAddress;
        std::uint32_t virtualSize;
        std::uint32_t rawSize;
        std::uint32_t rawOffset;
    };
    struct Entry
    {
        std::uint32_t name;
        std::uint32_t target;
    };

    bool Fail(const QString& why);
    bool ParseHeaders();
    bool ReadSections(std::uint64_t tableOffset, unsigned count);
    bool MapRva(std::uint32_t rva, std::uint32_t size, std::uint64_t* fileOffset) const;
    bool ReadU16(std::uint64_t offset, std::uint16_t* value) const;
    bool ReadU32(std::uint64_t offset, std::uint32_t* value) const;
    // Resource-directory helpers; offsets are relative to the start of the directory.
    bool ReadDirectory(std::uint32_t dirOffset, QList<Entry>* entries) const;
    bool FindRcDataDirectory(std::uint32_t* dirOffset) const;
    bool ReadEntryName(const Entry& entry, QString* name) const;
    bool ReadFirstLanguage(const Entry& nameEntry, QByteArray* bytes) const;

    QByteArray m_data;
    QList<Section> m_sections;
    std::uint64_t m_rsrcOffset = 0; // file offset of the resource directory
    std::uint32_t m_rsrcSize = 0;   // bytes of the resource section readable from there
    bool m_hasResources = false;
    bool m_open = false;
    QString m_error;
};
