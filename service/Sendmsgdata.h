#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One send job: everything the messaging service needs to deliver one message, apart from
// the recipients. Text fields hold plain text; the JSON escaping is done when the send file
// and the header are written, so a double quote must not be escaped by whoever fills them.
class SendMsgData
{
public:
    SendMsgData() = default;

    // The header members of the send file: 22 "key":"value" members in the service's order,
    // with its separators, and no braces.
    QString MakeJsonHeader() const;
    // The same fragment as UTF-8 bytes, appended to out.
    void AppendJsonHeader(QByteArray& out) const;

    QString usercode;
    QString msgcontent;     // trimmed message, line breaks as LF
    QString address;        // push location text
    QString msgtitle;       // trimmed title
    QString msgtype;        // "1" SMS, "2" LMS, "3" MMS, "10" push
    QString sendernum;
    QStringList musercodes; // push: "musercode[n]=" + member code, one per ticked member
    QString imgfilename;
    QString reservcheck;
    QString reservdate;     // yyyy-MM-dd
    QString reservhour;
    QString reservmin;
    QString splitcheck;
    QString splitmin;
    QString splitman;
    QString latitude;
    QString longitude;
    QString reservationYN;
    QString sendMsgYN;
    QString useCallmsgYN;
    QString sendALLYn;
    QString usepush;        // always empty
    QString msgfile;        // full path of the send file
    QString denyoption;
    QString allowphone = QStringLiteral("N");
};

// The four recipient arrays of one send file, filled recipient by recipient in order.
// Elements are kept as finished JSON text so that a large send costs one pass.
class SendRecipientArrays
{
public:
    // A recipient line is name "=" number; the name ends at the first "=".
    static QString NamePart(const QString& recipientLine);
    // The number part with every "-" removed (also what the opt-out test looks up).
    static QString PhonePart(const QString& recipientLine);

    // A merge send's text for the recipient (CR LF becomes LF; line feeds travel raw).
    void AddMsgContent(const QString& mergedText);
    // The value part of the recipient's line of SendMsgData::musercodes.
    void AddMusercode(const QString& musercodesLine);
    // "name" gets the name through CP949 (what it cannot hold reads "?"), "phone" the number.
    void AddRecipient(const QString& recipientLine);
    // The same with the line's name part and its number already without dashes.
    void AddRecipient(const QString& name, const QString& phone);

    int RecipientCount() const { return m_recipients; }
    void AppendArrays(QByteArray& out) const;
    // The same text as consecutive pieces, which point into this object.
    void AppendPieces(QList<QByteArrayView>& pieces) const;

private:
    static void AppendElement(QByteArray& array, const QString& text, bool rawLineFeed);

    QByteArray m_msgcontents;
    QByteArray m_names;
    QByteArray m_musercodes;
    QByteArray m_phones;
    int m_recipients = 0;
};

// The encrypted send file: its name, its content and its life.
class SendFile
{
public:
    // "sendfile_msg" + yyMMdd_ss + milliseconds without leading zeros + ".txt".
    static QString FileName(const QDateTime& localTime);
    // The file for a send starting now, in the documents folder.
    static QString NewPath();

    // The plain send file: one JSON object, the four arrays then the header members.
    static QByteArray ComposeJson(const SendMsgData& job, const SendRecipientArrays& arrays);

    // Creates the file at path with mode 0600 (a file of that name is replaced), stores
    // the path in job.msgfile, and writes the JSON encrypted with the login's key and IV as
    // Base64. On failure (key or IV shorter than 16 bytes, a file that cannot be created or
    // written) no file is left, errorText says why and false is returned.
    static bool Write(SendMsgData& job, const SendRecipientArrays& arrays, const QByteArray& aesKey,
                      const QByteArray& aesIv, const QString& path, QString* errorText = nullptr);
    // The same at NewPath().
    static bool Write(SendMsgData& job, const SendRecipientArrays& arrays, const QByteArray& aesKey,
                      const QByteArray& aesIv, QString* errorText = nullptr);

    // Deletes the job's send file; true when it is gone.
    static bool Remove(const SendMsgData& job);

    // Deletes send files left behind by a run that ended before its upload finished.
    // Only names of the send-file pattern are touched. Returns how many were deleted.
    static int SweepLeftovers(const QString& folder);
    // The same in the documents folder and the application-data folder (at program start).
    static int SweepLeftovers();
    static bool IsSendFileName(const QString& fileName);

private:
    // The send file's text as consecutive pieces: "{", the arrays, ",", the header, "}".
    static QList<QByteArrayView> JsonPieces(const SendRecipientArrays& arrays, const QByteArray& header);
};
