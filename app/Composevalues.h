#pragma once

#include "widgets/Sendtab.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The compose area as one value, read once when a send or a preview starts: the message
// type and tab, the texts, the sender, the reservation and split settings, the opt-out and
// auto-save boxes, the attached picture, the merge columns and every merge token the merge
// tab has put into the memo.
struct ComposeValues
{
    int sendType = 1;
    SendTab sendTab = SendTab::Address;
    QString memoText;
    QString title;
    QString sender;
    bool reserved = false;
    QDate reserveDate;
    QString reserveHourText;
    QString reserveMinuteText;
    bool split = false;
    QString splitMinuteText;
    QString splitCountText;
    bool denyTicked = false;
    bool autoSave = false;
    QString attachedImageName;
    QStringList mergeColumns;
    QStringList insertedMergeTokens;
};
