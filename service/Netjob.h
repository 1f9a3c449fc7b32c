#pragma once

#include "service/HttpTransport.h"

#include <QString>
#include <QStringList>

// One queued request as the worker sees it: a snapshot taken when it was queued, so the
// worker never reads the request list or the login reply that the UI thread goes on using.
struct NetJob
{
    quint64 seq = 0;
    QString url;
    // The picture of the picture upload (and the opt-out spreadsheet copy); empty otherwise.
    QString file;
    QStringList lines;
    QString sessionid;
    QString usercode;
    int timeoutSeconds = 20;
    // A longer reply ends the request as a failure.
    qint64 maxReplyBytes = TransferLimits::kReplyBytes;
    bool multipart = false;
};
