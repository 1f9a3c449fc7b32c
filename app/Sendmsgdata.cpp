/*
 * Builds, encrypts and writes the file a send uploads, then removes it. SendRecipientArrays
 * collects the per-recipient JSON arrays one element at a time, and SendMsgData writes its header
 * members. SendFile::ComposeJson joins both into one object, which Write encrypts with the login
 * key and IV into a fresh file in the Documents folder. The job keeps that path in msgfile, which
 * Remove uses after the upload. SweepLeftovers deletes send files that an earlier run left behind.
 */
#include "Sendmsgdata.h"

#include "AnsiCodec.h"
#include "CodeSite.h"
#include "Systemutil.h"
#include "Textcipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Between the header groups the service's own writer puts six TABs and three blanks.
constexpr char kGroupSeparator[] = ",\t\t\t\t\t\t   ";

// Appends text as the inside of a JSON string. Backslash, double quote and control
// characters are escaped; message texts keep their line feeds raw, as the service reads
// them. The special characters are all ASCII, and UTF-8 never hides an ASCII byte inside a
// longer sequence, so the escaping can run over the UTF-8 bytes.
void appendEscaped(QByteArray& out, const QString& text, bool rawLineFeed)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    const char* data = utf8.constData();
    const qsizetype size = utf8.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        // Bytes from 0x20 up pass raw, except quote and backslash. This includes every byte of a
        // multi-byte UTF-8 sequence.
        if (b >= 0x20 && b != '"' && b != '\\')
            continue;
        if (b == '\n' && rawLineFeed)
            continue;
        // Copies the unescaped run before the special byte in one append, then starts the next run
        // after it.
        out.append(data + runStart, i - runStart);
        runStart = i + 1;
        switch (b) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        default: {
            const char escape[6] = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 0xF]};
            out.append(escape, 6);
        }
        }
    }
    // Flushes the last run, which is the whole text when nothing needed escaping.
    out.append(data + runStart, size - runStart);
}

void appendMember(QByteArray& out, const char* key, const QString& value, bool rawLineFeed = false)
{
    out.append('"');
    out.append(key);
    out.append("\":\"", 3);
    appendEscaped(out, value, rawLineFeed);
    out.append('"');
}

void appendArray(QByteArray& out, const char* key, const QByteArray& elements)
{
    out.append('"');
    out.append(key);
    out.append("\":[", 3);
    out.append(elements);
    out.append(']');
}

QString valuePart(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    // A line without '=' gives an empty value, not the whole line.
    return eq < 0 ? QString() : line.mid(eq + 1);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was written.
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            // An interrupted write is retried, while any other error fails the whole write.
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool fail(QString* errorText, const QString& text)
{
    CodeSite::SendError(text);
    // errorText may be null when the caller only needs the result.
    if (errorText)
        *errorText = text;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------

void SendMsgData::AppendJsonHeader(QByteArray& out) const
{
    struct Member
    {
        const char* key;
        const QString SendMsgData::*field;
    };
    static const Member members[] = {
        {"usercode", &SendMsgData::usercode},         {"msgtype", &SendMsgData::msgtype},
        {"sendernum", &SendMsgData::sendernum},       {"msgtitle", &SendMsgData::msgtitle},
        {"imgfilename", &SendMsgData::imgfilename},   {"reservcheck", &SendMsgData::reservcheck},
        {"reservdate", &SendMsgData::reservdate},     {"reservhour", &SendMsgData::reservhour},
        {"reservmin", &SendMsgData::reservmin},       {"sendMsgYN", &SendMsgData::sendMsgYN},
        {"reservationYN", &SendMsgData::reservationYN}, {"useCallmsgYN", &SendMsgData::useCallmsgYN},
        {"sendALLYn", &SendMsgData::sendALLYn},       {"address", &SendMsgData::address},
        {"latitude", &SendMsgData::latitude},         {"longitude", &SendMsgData::longitude},
        {"usepush", &SendMsgData::usepush},           {"msgcontent", &SendMsgData::msgcontent},
        {"splitcheck", &SendMsgData::splitcheck},     {"splitmin", &SendMsgData::splitmin},
        {"splitman", &SendMsgData::splitman},         {"allowphone", &SendMsgData::allowphone},
    };
    int index = 0;
    for (const Member& member : members) {
        if (index > 0)
            out.append(index % 3 == 0 && index <= 18 ? kGroupSeparator : ",");
        // Only msgcontent keeps raw line feeds, picked out by comparing member pointers.
        appendMember(out, member.key, this->*member.field, member.field == &SendMsgData::msgcontent);
        ++index;
    }
}

QString SendMsgData::MakeJsonHeader() const
{
    QByteArray header;
    AppendJsonHeader(header);
    return QString::fromUtf8(header);
}

// ---------------------------------------------------------------------------------------

QString SendRecipientArrays::NamePart(const QString& recipientLine)
{
    const qsizetype eq = recipientLine.indexOf(u'=');
    // The name is the text before the first '='. A line without one has no name.
    return eq < 0 ? QString() : recipientLine.left(eq);
}

QString SendRecipientArrays::PhonePart(const QString& recipientLine)
{
    QString number = valuePart(recipientLine);
    // For example, "name=010-1234-5678" gives "01012345678".
    number.remove(u'-');
    return number;
}

void SendRecipientArrays::AppendElement(QByteArray& array, const QString& text, bool rawLineFeed)
{
    // A comma goes before every element except the first, so an array that gets no elements is
    // written as [].
    if (!array.isEmpty())
        array.append(',');
    array.append('"');
    appendEscaped(array, text, rawLineFeed);
    array.append('"');
}

void SendRecipientArrays::AddMsgContent(const QString& mergedText)
{
    QString text = mergedText;
    // CRLF becomes LF first: line feeds go out raw, but a CR would be escaped as \r.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    AppendElement(m_msgcontents, text, true);
}

void SendRecipientArrays::AddMusercode(const QString& musercodesLine)
{
    AppendElement(m_musercodes, valuePart(musercodesLine), false);
}

void SendRecipientArrays::AddRecipient(const QString& recipientLine)
{
    // The name passes through AnsiCodec::ThroughAnsi before escaping, and the phone loses its
    // dashes.
    AppendElement(m_names, AnsiCodec::ThroughAnsi(NamePart(recipientLine)), false);
    AppendElement(m_phones, PhonePart(recipientLine), false);
    ++m_recipients;
}

void SendRecipientArrays::AppendArrays(QByteArray& out) const
{
    // The arrays are written in a fixed order, and each appears even when empty.
    appendArray(out, "msgcontents", m_msgcontents);
    out.append(',');
    appendArray(out, "name", m_names);
    out.append(',');
    appendArray(out, "musercode", m_musercodes);
    out.append(',');
    appendArray(out, "phone", m_phones);
}

// ---------------------------------------------------------------------------------------

QString SendFile::FileName(const QDateTime& localTime)
{
    // The name holds no hour or minute. Two-digit seconds are followed by unpadded milliseconds of
    // one to three digits, so 5 s and 7 ms give "_057". This fits the 3 to 5 digits that
    // IsSendFileName accepts.
    return QStringLiteral("sendfile_msg") + localTime.toString(QStringLiteral("yyMMdd_ss"))
        + QString::number(localTime.time().msec()) + QStringLiteral(".txt");
}

QString SendFile::NewPath()
{
    return GetMyDocumentsPath(FileName(QDateTime::currentDateTime()));
}

QByteArray SendFile::ComposeJson(const SendMsgData& job, const SendRecipientArrays& arrays)
{
    CodeSiteMethod log("SendFile::ComposeJson");
    QByteArray json;
    json.append('{');
    // Arrays come first, then the header members, all inside one object.
    arrays.AppendArrays(json);
    json.append(',');
    job.AppendJsonHeader(json);
    json.append('}');
    return json;
}

bool SendFile::Write(SendMsgData& job, const SendRecipientArrays& arrays, const QByteArray& aesKey,
                     const QByteArray& aesIv, QString* errorText)
{
    return Write(job, arrays, aesKey, aesIv, NewPath(), errorText);
}

bool SendFile::Write(SendMsgData& job, const SendRecipientArrays& arrays, const QByteArray& aesKey,
                     const QByteArray& aesIv, const QString& path, QString* errorText)
{
    CodeSiteMethod log("SendFile::Write");
    // msgfile is set before any step can fail, so the job always names the path that was tried.
    job.msgfile = path;
    const QByteArray nativePath = QFile::encodeName(path);

    // A file of the same name is replaced by a new one, so the mode is ours from the start
    // and a link planted under that name is not followed.
    if (::unlink(nativePath.constData()) != 0 && errno != ENOENT)
        return fail(errorText, QStringLiteral("SendFile::Write cannot replace %1: %2").arg(path, GetLastErrorText()));
    // O_EXCL fails if the name reappeared between the unlink and the open, and mode 0600 limits
    // the file to its owner.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errorText, QStringLiteral("SendFile::Write cannot create %1: %2").arg(path, GetLastErrorText()));

    QByteArray encrypted;
    // EncryptTextWithKey signals success with 1. The plain JSON stays in memory only.
    const bool encryptedOk = EncryptTextWithKey(aesKey, aesIv, ComposeJson(job, arrays), encrypted) == 1;
    const bool written = encryptedOk && writeAll(fd, encrypted);
    // The error text is taken before close, which could change errno.
    const QString writeError = written ? QString() : GetLastErrorText();
    // close runs on every path, and a failed close also counts as a failed write.
    const bool closed = ::close(fd) == 0;
    if (!encryptedOk || !written || !closed) {
        ::unlink(nativePath.constData());
        // The partial file has already been unlinked. Encryption failure gets its own text, since
        // it has no system error to report.
        if (!encryptedOk)
            return fail(errorText, QStringLiteral("SendFile::Write cannot encrypt the send file (key or IV too short)"));
        return fail(errorText, QStringLiteral("SendFile::Write cannot write %1: %2").arg(path, writeError));
    }
    CodeSite::SendMsg(QStringLiteral("JsonFilePath = ") + path);
    return true;
}

bool SendFile::Remove(const SendMsgData& job)
{
    CodeSiteMethod log("SendFile::Remove");
    // A job that was never written has no path, which counts as nothing to remove.
    if (job.msgfile.isEmpty())
        return true;
    // Succeeds whenever the file is gone, including when it was already removed.
    return QFile::remove(job.msgfile) || !QFile::exists(job.msgfile);
}

bool SendFile::IsSendFileName(const QString& fileName)
{
    // Anchored, so only names of FileName's form match: six date digits, an underscore, then three
    // to five digits.
    static const QRegularExpression pattern(QStringLiteral("^sendfile_msg[0-9]{6}_[0-9]{3,5}\\.txt$"));
    return pattern.match(fileName).hasMatch();
}

int SendFile::SweepLeftovers(const QString& folder)
{
    CodeSiteMethod log("SendFile::SweepLeftovers");
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    // The glob also accepts names the pattern rejects, so IsSendFileName narrows the list. Hidden
    // files are included.
    const QStringList names = dir.entryList({QStringLiteral("sendfile_msg*.txt")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        // Only files that were actually removed are counted.
        if (IsSendFileName(name) && QFile::remove(dir.filePath(name))) {
            CodeSite::SendMsg(QStringLiteral("SendFile::SweepLeftovers removed ") + name);
            ++removed;
        }
    }
    return removed;
}

int SendFile::SweepLeftovers()
{
    // The file name does not matter: only its folder is wanted.
    const QString documents = QFileInfo(GetMyDocumentsPath(QStringLiteral("sendfile_msg.txt"))).absolutePath();
    int removed = SweepLeftovers(documents);
    // A run from before the Documents folder appeared wrote to the application-data folder.
    const QString appData = GetAppDataFolder(false);
    // Compared as absolute paths, so one folder is never swept twice.
    if (QDir(appData).absolutePath() != QDir(documents).absolutePath())
        removed += SweepLeftovers(appData);
    return removed;
}
