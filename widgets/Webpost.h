#pragma once

#include <QString>

class IBrowser;

// What both web windows do with their browser control: reset it and post form text to a
// page.
namespace WebPost {
// Navigates to about:blank, stops loading and disables the browser.
void Reset(IBrowser* browser);
// Enables the browser and posts the text as the body of an
// application/x-www-form-urlencoded request. The text is sent as it is, without a
// terminator: the callers pass percent-encoded ASCII.
void Post(IBrowser* browser, const QString& url, const QString& postText);
} // namespace WebPost
