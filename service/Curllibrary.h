#pragma once

#include <curl/curl.h>

#include <thread>

// libcurl, loaded at its first use rather than with the program. Linked in, it and the
// libraries it brings (TLS, Kerberos, LDAP, SSH, RTMP, IDN, ...) are mapped and relocated
// before main, the largest part of the program's start before its first window; loaded on
// a thread of its own while the first window is built, it costs that window nothing.
namespace CurlLibrary {

// The functions the program calls, resolved from the one library.
struct Api
{
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_mime_init) mime_init;
    decltype(&curl_mime_free) mime_free;
    decltype(&curl_mime_addpart) mime_addpart;
    decltype(&curl_mime_name) mime_name;
    decltype(&curl_mime_data) mime_data;
    decltype(&curl_mime_filedata) mime_filedata;
    decltype(&curl_mime_filename) mime_filename;
    decltype(&curl_mime_type) mime_type;
    decltype(&curl_mime_encoder) mime_encoder;
};

// The library, loaded and set up (curl_global_init) at the first call, which the other
// callers wait for; null when it cannot be loaded or lacks a function, and then for the
// whole run. Safe from any thread: the library's set-up is itself thread-safe (7.84 on),
// and the program changes no environment variable while it runs.
const Api* Get();

// Runs Get() on a thread of its own, so that the first transfer finds the library ready;
// make it early in the start, but not while the main thread loads libraries itself (the two
// would take turns at the loader). Its end waits for that thread: the process must not end
// while the library is being loaded and set up.
class BackgroundLoad
{
public:
    BackgroundLoad();
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

private:
    std::thread m_thread;
};

} // namespace CurlLibrary
