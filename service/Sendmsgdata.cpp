/*
 * Builds and stores the encrypted send file for a message job. SendMsgData writes its 22 header
 * members as escaped JSON, and SendRecipientArrays gathers the four per-recipient arrays as
 * finished JSON fragments. SendFile lays these out as the pieces "{", arrays, ",", header, "}" and
 * either copies them into one buffer (ComposeJson) or hands them to TextCipher, whose Base64
 * output is written into a new 0600 file (Write). Every string passes through escapeAscii, with
 * appendEscaped encoding UTF-16 to UTF-8 on the fly. Remove and SweepLeftovers delete send files
 * afterwards, the sweep only touching names IsSendFileName accepts.
 */
#include "service/Sendmsgdata.h"

#include "platform/AnsiCodec.h"
#include "platform/CodeSite.h"
#include "service/Systemutil.h"
#include "service/Textcipher.h"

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

// The JSON escape of an ASCII character that needs one, written at out; its length, or 0
// when the character stands as it is. Message texts keep their line feeds raw, as the
// service reads them.
int escapeAscii(unsigned char b, bool rawLineFeed, char* out)
{
    static const char hex[] = "0123456789abcdef";
    // Printable ASCII other than the double quote and backslash needs no escape, and neither does
    // LF when rawLineFeed is set; DEL (0x7F) also passes as it is.
    if ((b >= 0x20 && b != '"' && b != '\\') || (b == '\n' && rawLineFeed))
        return 0;
    out[0] = '\\';
    switch (b) {
    case '"': out[1] = '"'; return 2;
    case '\\': out[1] = '\\'; return 2;
    case '\n': out[1] = 'n'; return 2;
    case '\r': out[1] = 'r'; return 2;
    case '\t': out[1] = 't'; return 2;
    case '\b': out[1] = 'b'; return 2;
    case '\f': out[1] = 'f'; return 2;
    default:
        out[1] = 'u';
        out[2] = '0';
        out[3] = '0';
        out[4] = hex[b >> 4];
        out[5] = hex[b & 0xF];
        return 6;
    }
}

// Appends UTF-8 as the inside of a JSON string: backslash, double quote and control
// characters are escaped. UTF-8 never hides an ASCII byte inside a longer sequence, so the
// escaping can run over the bytes.
void appendEscapedUtf8(QByteArray& out, const QByteArray& utf8, bool rawLineFeed)
{
    const char* data = utf8.constData();
    const qsizetype size = utf8.size();
    qsizetype runStart = 0;
    char escape[6];
    // Unchanged bytes are copied as whole runs: for a"b, "a" is appended at the quote, then \"
    // follows and runStart moves past it, and the final append adds "b".
    for (qsizetype i = 0; i < size; ++i) {
        const int length = escapeAscii(static_cast<unsigned char>(data[i]), rawLineFeed, escape);
        if (length == 0)
            continue;
        out.append(data + runStart, i - runStart);
        out.append(escape, length);
        runStart = i + 1;
    }
    out.append(data + runStart, size - runStart);
}

// Appends text as the inside of a JSON string in UTF-8, as appendEscapedUtf8 of its UTF-8
// does, without making that copy first: a large send file holds millions of these strings.
// Text with a surrogate takes the copy, which encodes pairs and lone halves as Qt does.
void appendEscaped(QByteArray& out, const QString& text, bool rawLineFeed)
{
    // Remembered so the surrogate fallback can drop everything this call has already flushed into
    // out.
    const qsizetype start = out.size();
    char buffer[512];
    int used = 0;
    for (const QChar qc : text) {
        // Flushes when fewer than eight bytes are free; the largest single write is six, so with
        // used at most 504 the buffer of 512 never overflows.
        if (used > static_cast<int>(sizeof buffer) - 8) {
            out.append(buffer, used);
            used = 0;
        }
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            // escapeAscii writes any escape straight into the buffer; when it returns 0 the
            // character itself is stored and used grows by one.
            const int length = escapeAscii(static_cast<unsigned char>(c), rawLineFeed, buffer + used);
            if (length == 0)
                buffer[used++] = static_cast<char>(c);
            used += length;
        } else if (c < 0x800) {
            // Two-byte form: U+00E9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
            buffer[used++] = static_cast<char>(0xC0 | (c >> 6));
            buffer[used++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            // The whole text is redone through toUtf8, since a pair needs both halves and a
            // four-byte form that this loop does not build.
            out.truncate(start);
            appendEscapedUtf8(out, text.toUtf8(), rawLineFeed);
            return;
        } else {
            // Three-byte form: U+AC00 gives 0xE0|0xA = 0xEA, 0x80|0x30 = 0xB0 and 0x80|0 = 0x80.
            buffer[used++] = static_cast<char>(0xE0 | (c >> 12));
            buffer[used++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            buffer[used++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Flushes what the loop left in the buffer.
    out.append(buffer, used);
}

// Writes "key":"value"; the key is copied unescaped, so keys must be plain ASCII without quotes.
void appendMember(QByteArray& out, const char* key, const QString& value, bool rawLineFeed = false)
{
    out.append('"');
    out.append(key);
    out.append("\":\"", 3);
    appendEscaped(out, value, rawLineFeed);
    out.append('"');
}

// Everything after the first "=": "musercode[3]=abc" gives "abc"; a line without "=" gives an
// empty string.
QString valuePart(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// Loops because write may take only part of the data, retries when interrupted by a signal, and
// gives up on any other error.
bool writeAll(int fd, const char* p, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Reports the error, hands it to the caller when errorText is given, and returns false so callers
// can return fail(...) directly.
bool fail(QString* errorText, const QString& text)
{
    CodeSite::SendError(text);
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
    // The table order is the order in the file; moving an entry also moves where the group
    // separators fall.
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
        // Before indexes 3, 6, 9, 12, 15 and 18 (msgtitle, reservdate, sendMsgYN, sendALLYn,
        // longitude, splitcheck) the group separator goes in, giving six groups of three; every
        // other member, including allowphone at index 21, gets a plain comma.
        if (index > 0)
            out.append(index % 3 == 0 && index <= 18 ? kGroupSeparator : ",");
        // Only msgcontent keeps its line feeds raw; every other member escapes them as \n.
        appendMember(out, member.key, this->*member.field, member.field == &SendMsgData::msgcontent);
        ++index;
    }
}

QString SendMsgData::MakeJsonHeader() const
{
    QByteArray header;
    AppendJsonHeader(header);
    // The header bytes are UTF-8 throughout, so decoding them back loses nothing.
    return QString::fromUtf8(header);
}

// ---------------------------------------------------------------------------------------

QString SendRecipientArrays::NamePart(const QString& recipientLine)
{
    // "A=010-1234" gives "A"; a line without "=" gives an empty name.
    const qsizetype eq = recipientLine.indexOf(u'=');
    return eq < 0 ? QString() : recipientLine.left(eq);
}

QString SendRecipientArrays::PhonePart(const QString& recipientLine)
{
    // "A=010-1234-5678" gives "01012345678"; a line without "=" gives an empty number.
    QString number = valuePart(recipientLine);
    number.remove(u'-');
    return number;
}

void SendRecipientArrays::AppendElement(QByteArray& array, const QString& text, bool rawLineFeed)
{
    // The comma goes only between elements, so the first element, even an empty "", opens the
    // array without one.
    if (!array.isEmpty())
        array.append(',');
    array.append('"');
    appendEscaped(array, text, rawLineFeed);
    array.append('"');
}

void SendRecipientArrays::AddMsgContent(const QString& mergedText)
{
    QString text = mergedText;
    // A lone CR is left in place and is escaped as \r; only CR LF pairs collapse.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    AppendElement(m_msgcontents, text, true);
}

void SendRecipientArrays::AddMusercode(const QString& musercodesLine)
{
    AppendElement(m_musercodes, valuePart(musercodesLine), false);
}

void SendRecipientArrays::AddRecipient(const QString& recipientLine)
{
    AddRecipient(NamePart(recipientLine), PhonePart(recipientLine));
}

void SendRecipientArrays::AddRecipient(const QString& name, const QString& phone)
{
    // m_recipients counts only these calls; the message-content and musercode arrays are filled
    // separately, and the caller keeps all four in step.
    AppendElement(m_names, AnsiCodec::ThroughAnsi(name), false);
    AppendElement(m_phones, phone, false);
    ++m_recipients;
}

void SendRecipientArrays::AppendPieces(QList<QByteArrayView>& pieces) const
{
    // The views point into the four member arrays, so they are valid only while this object lives
    // and is not changed.
    pieces << "\"msgcontents\":[" << m_msgcontents << "],\"name\":[" << m_names << "],\"musercode\":["
           << m_musercodes << "],\"phone\":[" << m_phones << "]";
}

void SendRecipientArrays::AppendArrays(QByteArray& out) const
{
    QList<QByteArrayView> pieces;
    AppendPieces(pieces);
    for (const QByteArrayView piece : pieces)
        out.append(piece);
}

// ---------------------------------------------------------------------------------------

QString SendFile::FileName(const QDateTime& localTime)
{
    // Seconds 07 and millisecond 5 give "_07" + "5" = "_075"; the date part is six digits, which
    // is the shape IsSendFileName checks.
    return QStringLiteral("sendfile_msg") + localTime.toString(QStringLiteral("yyMMdd_ss"))
        + QString::number(localTime.time().msec()) + QStringLiteral(".txt");
}

QString SendFile::NewPath()
{
    return GetMyDocumentsPath(FileName(QDateTime::currentDateTime()));
}

QList<QByteArrayView> SendFile::JsonPieces(const SendRecipientArrays& arrays, const QByteArray& header)
{
    // The header piece is a view too, so header must outlive the returned list.
    QList<QByteArrayView> pieces{"{"};
    arrays.AppendPieces(pieces);
    pieces << "," << header << "}";
    return pieces;
}

QByteArray SendFile::ComposeJson(const SendMsgData& job, const SendRecipientArrays& arrays)
{
    CodeSiteMethod log("SendFile::ComposeJson");
    QByteArray header;
    job.AppendJsonHeader(header);
    const QList<QByteArrayView> pieces = JsonPieces(arrays, header);
    // The total length is summed first so the result is allocated once.
    qsizetype size = 0;
    for (const QByteArrayView piece : pieces)
        size += piece.size();
    QByteArray json;
    json.reserve(size);
    for (const QByteArrayView piece : pieces)
        json.append(piece);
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
    // The path is recorded before anything can fail, so job.msgfile holds it even when false is
    // returned.
    job.msgfile = path;
    const QByteArray nativePath = QFile::encodeName(path);

    // A file of the same name is replaced by a new one, so the mode is ours from the start
    // and a link planted under that name is not followed.
    if (::unlink(nativePath.constData()) != 0 && errno != ENOENT)
        return fail(errorText, QStringLiteral("SendFile::Write cannot replace %1: %2").arg(path, GetLastErrorText()));
    // O_EXCL together with the unlink above makes this call the file's creator; O_CLOEXEC keeps
    // the descriptor out of child processes.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errorText, QStringLiteral("SendFile::Write cannot create %1: %2").arg(path, GetLastErrorText()));

    // The text is enciphered straight from the recipient arrays and written part by part:
    // a large send is held once, in its arrays, and never joined, enciphered or encoded
    // whole.
    TextCipher cipher(aesKey, aesIv);
    // With an invalid cipher nothing is written, and the empty file is removed below.
    const bool encryptedOk = cipher.IsValid();
    bool written = false;
    if (encryptedOk) {
        QByteArray header;
        job.AppendJsonHeader(header);
        // The cipher reads the pieces in order and passes each Base64 chunk to writeAll; success
        // is counted only when it returns 1.
        written = cipher.EncryptToBase64(JsonPieces(arrays, header), [fd](const char* data, qsizetype size) {
            return writeAll(fd, data, size);
        }) == 1;
    }
    // Taken before ::close runs, so it describes the write and not the close.
    const QString writeError = written ? QString() : GetLastErrorText();
    const bool closed = ::close(fd) == 0;
    // A failed close counts as a failed write; every failure deletes the partial file before
    // reporting.
    if (!encryptedOk || !written || !closed) {
        ::unlink(nativePath.constData());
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
    // A job that never got a send file has nothing to remove.
    if (job.msgfile.isEmpty())
        return true;
    // A file already gone counts as removed.
    return QFile::remove(job.msgfile) || !QFile::exists(job.msgfile);
}

bool SendFile::IsSendFileName(const QString& fileName)
{
    // Six date digits, an underscore, then two second digits and one to three millisecond digits,
    // so 3 to 5 digits: a name ending "_075.txt" matches.
    static const QRegularExpression pattern(QStringLiteral("^sendfile_msg[0-9]{6}_[0-9]{3,5}\\.txt$"));
    return pattern.match(fileName).hasMatch();
}

int SendFile::SweepLeftovers(const QString& folder)
{
    CodeSiteMethod log("SendFile::SweepLeftovers");
    // An empty path would make QDir mean the current directory, so nothing is swept.
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    // The wildcard only narrows the listing, hidden files included; the exact pattern then
    // decides, and a file that cannot be removed is not counted.
    const QStringList names = dir.entryList({QStringLiteral("sendfile_msg*.txt")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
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
    // Both paths are compared absolutely so the same folder is not swept twice.
    if (QDir(appData).absolutePath() != QDir(documents).absolutePath())
        removed += SweepLeftovers(appData);
    return removed;
}
