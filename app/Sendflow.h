#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class ResponseSendMsg;
class SendMsgData;
class SendRecipientArrays;
class TFrm_Main;

// What the send flow needs of the push frame (message type 10): its recipient lines, the
// push fields it writes into the job, the number of listed members and whether the push
// goes to every member.
class IPushRecipientFrame
{
public:
    virtual ~IPushRecipientFrame() = default;
    virtual QStringList GetAddressList() const = 0;
    virtual void FillPushRequest(SendMsgData& job) const = 0;
    virtual int GetMemberCount() const = 0;
    virtual bool SendAllChecked() const = 0;
};

// The steps of a send that need no window: the checks, the texts the user is shown and
// the recipient arrays, so that tests drive them directly.
class SendFlowRules
{
public:
    // The sender number, trimmed, measured in the ANSI code page: 8 to 12 bytes pass.
    static bool SenderLengthOk(const QString& sender);
    // Nothing to send: an empty memo or one that holds only the placeholder.
    static bool IsEmptyMessage(const QString& memoText);
    // A reservation before the current minute; the current minute itself passes.
    static bool ReservationInPast(const QDate& date, int hour, int minute, const QDateTime& now);
    // A count of the send reply: empty or not a number counts 0.
    static int ToCount(const QString& text);
    // An hour or minute list text read as a number (0 when it is none).
    static int ToClock(const QString& text);

    struct Confirmation
    {
        QString typeName;
        int count = 0;
        QString sender;
        bool reserved = false;
        QDate reserveDate;
        int reserveHour = 0;
        QString reserveMinuteText;
        bool split = false;
        QString splitMinuteText;
        QString splitCountText;
        bool denyTicked = false;
    };
    static QString ConfirmationText(const Confirmation& c);
    static QString ImportantText();

    // The report of a send the service accepted; skipped: recipients left out locally as
    // opt-out numbers (added to the service's opt-out count).
    static QString ReportText(const ResponseSendMsg& reply, int skipped);
    static QString AutoSavedLine();
    // Messages the service will deliver and charge: total - fail - notnumber - samenumber.
    static int SentCount(const ResponseSendMsg& reply);
    static QString ReservedBalloonTitle();
    static QString ReservedBalloonText(bool autoSaved);
    static constexpr int ReservedBalloonMs = 53000;
    // The send reply's counts and texts as a fresh reply holds them.
    static void ResetReply(ResponseSendMsg& reply);

    // Each line of the merge column list is "n=<token>"; cell(column, row) reads the merge
    // grid, whose row 0 holds the column titles. Returns text with every token whose column
    // has a non-empty value in row index + 1 replaced by it (any letter case), a double
    // quote in the value becoming U+2033.
    using CellReader = std::function<QString(int column, int row)>;
    static QString ApplyMergeFields(const QString& text, const QStringList& columnList, int columnCount,
                                    const CellReader& cell, int index);

    // One pass over the recipient lines into the arrays. isDenied: null when nothing is
    // filtered, else asked with the number (dashes removed) to test. denyNumberOf: the number
    // to test for line i (a merge send reads it from the grid); null: the line's own number.
    // mergedText: null unless a merge send. pump: called before line 0, 25, 50 ...
    // Returns the number of lines skipped as opt-out numbers.
    struct RecipientPass
    {
        std::function<bool(const QString&)> isDenied;
        std::function<QString(int)> denyNumberOf;
        std::function<QString(int)> mergedText;
        bool withMusercodes = false;
        std::function<void()> pump;
    };
    static int FillRecipients(SendRecipientArrays& arrays, const QStringList& lines, const QStringList& musercodes,
                              const RecipientPass& pass);

    static QString EmptyMessageText();
    static QString PastReservationText();
    static QString NoRecipientText();
    static QString NoReceiverColumnText();
    static QString NoPictureText();
    static QString AllOptedOutText();
    static QString NoOptOutListText();
    static QString SendFileFailedText();
    static QString ServiceFailureText();
};

// One press of the send button on the main window, from the checks to the report.
class SendFlow
{
public:
    explicit SendFlow(TFrm_Main& main);
    void Run();

private:
    bool CheckBeforeStart();
    bool FillJob(SendMsgData& job);
    bool GatherRecipients(SendMsgData& job, QStringList& lines);
    bool Confirm(const SendMsgData& job, int count);
    bool Filtering() const;
    int ReceiverColumn() const;
    int FillArrays(const SendMsgData& job, const QStringList& lines, SendRecipientArrays& arrays);
    bool Upload(SendMsgData& job, const SendRecipientArrays& arrays);
    void Report(int skipped);
    void Finish();

    TFrm_Main& m_main;
    bool m_mergeTab = false;
    int m_receiverColumn = -1;
    int m_count = 0;
};
