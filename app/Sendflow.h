#pragma once

#include "app/Composevalues.h"
#include "service/Responsesendmsg.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DenyUtil;
class IMergeRecipientFrame;
class IPushRecipientFrame;
class IRecipientFrame;
class MainWindowAccess;
class SendMsgData;
class SendRecipientArrays;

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
    // The merge tokens ("<title>") of tokens that the text holds, compared as the merge
    // compares them (any letter case), each once, in the order given.
    static QStringList MergeFieldsIn(const QString& text, const QStringList& tokens);
    static QString MergeFieldsLeftText(const QStringList& fields);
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

    // Each line of the merge column list is "n=<token>"; cell(column, row) reads the merge
    // grid, whose row 0 holds the column titles. Returns text with every token whose column
    // has a non-empty value in the recipient's grid row replaced by it (any letter case), a
    // double quote in the value becoming U+2033.
    using CellReader = std::function<QString(int column, int row)>;
    static QString ApplyMergeFields(const QString& text, const QStringList& columnList, int columnCount,
                                    const CellReader& cell, int gridRow);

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
    static QString SenderListMissingText();
};

// The frames a send takes its recipients from, reached through their interfaces, and the
// opt-out cache it filters with.
struct SendSources
{
    const IRecipientFrame* recipients = nullptr; // the active tab's frame
    const IMergeRecipientFrame* merge = nullptr; // the spreadsheet merge frame, once made
    const IPushRecipientFrame* push = nullptr;   // the push frame, once made
    DenyUtil* denyUtil = nullptr;
};

// How a send ended, for the main window to settle the balance and the attached picture.
struct SendOutcome
{
    bool uploaded = false; // the job went to the service and its answer was shown
    bool accepted = false; // the service took the job (code 200)
    int sentCount = 0;     // messages it will deliver and charge
};

// One press of the send button, from the checks to the report. It reads the compose area
// once (ComposeValues), reaches the frames through their interfaces and the main window
// through its door.
class SendFlow
{
public:
    enum class Start { Ready, EmptyMessage, NoSender };

    SendFlow(MainWindowAccess& main, ComposeValues compose, SendSources sources);

    // The text and sender checks before anything else; an empty text is reported here, a
    // sender of the wrong length is left to the main window's registration question.
    Start CheckBeforeStart() const;
    SendOutcome Run();

    // The recipient lines of the active tab (push: the push frame's, which also writes its
    // fields into the job). On the merge tab each line's grid row is kept for the merge.
    QStringList BuildRecipientList(SendMsgData& job);
    // The opt-out list before a filtered send; false when there is none to filter with.
    bool RefreshDenyList();
    // Recipient line index's message of a merge send.
    QString ApplyMergeFields(const QString& text, int index) const;

private:
    bool FillJob(SendMsgData& job);
    bool GatherRecipients(SendMsgData& job, QStringList& lines);
    bool Confirm(const SendMsgData& job, int count);
    // Merge tokens that this send will not fill (outside a merge send: any) would reach
    // every recipient as they are: the user is asked first. True when the send may go on.
    bool ConfirmMergeFieldsLeft() const;
    bool Filtering() const;
    bool MergeSend() const;
    int GridRowOf(int index) const;
    int FillArrays(const SendMsgData& job, const QStringList& lines, SendRecipientArrays& arrays);
    bool Upload(SendMsgData& job, const SendRecipientArrays& arrays, ResponseSendMsg& reply);
    SendOutcome Report(const ResponseSendMsg& reply, int skipped);

    MainWindowAccess& m_main;
    const ComposeValues m_compose;
    const SendSources m_sources;
    bool m_mergeTab = false;
    int m_receiverColumn = -1;
    QList<int> m_mergeRows;
    int m_count = 0;
};
