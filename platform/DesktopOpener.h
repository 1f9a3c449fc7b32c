#pragma once

#include "platform/Opener.h"

// Opens through QDesktopServices: web pages (http and https only) in the user's browser,
// existing local folders in the file manager.
class DesktopOpener : public IOpener
{
public:
    bool OpenUrl(const QUrl& url) override;
    bool OpenFolder(const QString& path) override;
};
