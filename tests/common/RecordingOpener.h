#pragma once

#include "platform/Opener.h"

#include <QStringList>
#include <QUrl>

// Records the addresses and folders handed to the desktop instead of opening them.
class RecordingOpener : public IOpener
{
public:
    bool OpenUrl(const QUrl& url) override
    {
        urls.append(url.toString());
        return true;
    }
    bool OpenFolder(const QString& path) override
    {
        folders.append(path);
        return true;
    }
    QStringList urls;
    QStringList folders;
};
