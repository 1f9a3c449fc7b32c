#pragma once

// Reads streams out of an OLE2 compound file (versions 3 and 4, 512- and 4,096-byte sectors):
// the header, the FAT listed by the header's DIFAT and the chain of DIFAT sectors, the
// directory, and the mini FAT and mini stream that hold the streams shorter than the cutoff
// (4,096 bytes). Every sector number is checked against the file and every chain for loops, so
// a damaged file gives a message, never a read outside the bytes given.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace XlsKit
{

class CompoundFileReader
{
public:
    // Reads the header, the FAT and the directory of `file`, which must outlive the reader.
    // False with a message in `error` (when given) when the file is no compound file or one of
    // these is damaged.
    bool Open(QByteArrayView file, QString* error);

    // True when a stream named `name` (compared without regard to case) lies directly in the
    // root storage. Streams inside nested storages (embedded objects) are never found.
    bool HasStream(const QString& name) const;

    // The whole stream `name` of the root storage. False with a message when there is none or
    // when its sectors cannot be followed within the file.
    bool ReadStream(const QString& name, QByteArray* stream, QString* error) const;
    // The same as a view: into the file itself when the stream's sectors follow one another
    // there (as writers lay a workbook out), so that nothing is copied; else into `storage`,
    // which then holds a copy. Valid while the file and `storage` are.
    bool StreamView(const QString& name, QByteArray* storage, QByteArrayView* view, QString* error) const;

private:
    struct Entry
    {
        QString name;
        quint8 type = 0;
        quint32 left = 0;
        quint32 right = 0;
        quint32 child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    enum class Lookup { Found, Missing, Damaged };

    bool ReadFat(QString* error);
    bool ReadDirectory(QString* error);
    Lookup FindInRoot(const QString& name, qsizetype* index, QString* error) const;
    // The sectors of the chain that starts at `start` in `table`, each below `limit`: `wanted`
    // of them, or when `wanted` is negative all of them up to the end-of-chain mark.
    bool Chain(const std::vector<quint32>& table, quint32 start, quint32 limit, qint64 wanted,
               const char* what, std::vector<quint32>* sectors, QString* error) const;
    // The stream's directory entry, checked against the file.
    const Entry* StreamEntry(const QString& name, QString* error) const;
    // With `view` given, a chain of consecutive sectors is given as a view into the file and
    // `out` stays empty.
    bool ReadRegular(quint32 start, quint64 size, const char* what, QByteArray* out,
                     QString* error, QByteArrayView* view = nullptr) const;
    bool ReadMini(quint32 start, quint64 size, QByteArray* out, QString* error) const;
    // A whole sector of the file; empty when it does not lie wholly inside the file.
    QByteArrayView FullSector(quint32 sector) const;
    quint32 AddressableSectors() const;

    QByteArrayView file_;
    quint32 sectorSize_ = 512;
    quint32 sectorCount_ = 0; // sectors that begin inside the file
    quint32 miniCutoff_ = 4096;
    std::vector<quint32> fat_;
    std::vector<Entry> entries_;
};

} // namespace XlsKit
