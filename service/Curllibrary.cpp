/*
 * Loads libcurl at run time with dlopen and binds each function the program calls into one static
 * Api table, then runs curl_global_init once. Get caches the outcome in a function-local static,
 * so concurrent first callers wait for the single load, and every later caller gets the same
 * pointer, or null after any failure. BackgroundLoad starts a thread that only calls Get, and its
 * destructor joins that thread. Failures are reported through CodeSite::SendError, and the table
 * is returned only when loading, every bind and set-up all succeeded.
 */
#include "service/Curllibrary.h"

#include "platform/CodeSite.h"
#include "platform/Runtimelibrary.h"

#include <dlfcn.h>


namespace CurlLibrary {

namespace {

// The soname of the library the program was built against (Debian's libcurl4).
constexpr const char* kLibraryName = "libcurl.so.4";

using RuntimeLibrary::Bind;

// All functions or none: a library that lacks one is not used at all.
bool BindAll(void* library, Api& api)
{
    // The && chain stops at the first missing name, leaving later fields unset; Load then returns
    // null, so that half-filled table is never handed out.
    return Bind(library, "curl_global_init", api.global_init) && Bind(library, "curl_easy_init", api.easy_init) &&
           Bind(library, "curl_easy_cleanup", api.easy_cleanup) && Bind(library, "curl_easy_reset", api.easy_reset) &&
           Bind(library, "curl_easy_setopt", api.easy_setopt) && Bind(library, "curl_easy_getinfo", api.easy_getinfo) &&
           Bind(library, "curl_easy_perform", api.easy_perform) &&
           Bind(library, "curl_easy_strerror", api.easy_strerror) &&
           Bind(library, "curl_slist_append", api.slist_append) &&
           Bind(library, "curl_slist_free_all", api.slist_free_all) && Bind(library, "curl_mime_init", api.mime_init) &&
           Bind(library, "curl_mime_free", api.mime_free) && Bind(library, "curl_mime_addpart", api.mime_addpart) &&
           Bind(library, "curl_mime_name", api.mime_name) && Bind(library, "curl_mime_data", api.mime_data) &&
           Bind(library, "curl_mime_filedata", api.mime_filedata) &&
           Bind(library, "curl_mime_filename", api.mime_filename) && Bind(library, "curl_mime_type", api.mime_type) &&
           Bind(library, "curl_mime_encoder", api.mime_encoder);
}

// RTLD_NOW resolves the library's own symbols when it is opened, so an unusable library fails here
// rather than at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
const Api* Load()
{
    // Kept for the whole run: transfers may run until the process ends.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        CodeSite::SendError(QStringLiteral("libcurl could not be loaded: ") + QString::fromLocal8Bit(dlerror()));
        return nullptr;
    }
    // Static so that the pointer returned below stays valid after Load returns; it starts
    // zero-initialised.
    static Api api{};
    if (!BindAll(library, api)) {
        CodeSite::SendError(QStringLiteral("libcurl lacks a function the program calls"));
        return nullptr;
    }
    // Runs only after every function is bound, and only once, because Load is reached only through
    // Get's one-time initialisation.
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        CodeSite::SendError(QStringLiteral("libcurl could not be set up"));
        return nullptr;
    }
    return &api;
}

} // namespace

const Api* Get()
{
    // C++ runs this initialiser once even with concurrent callers, and a null result is kept as
    // well, so a failed load is never retried.
    static const Api* const api = Load();
    return api;
}

// The lambda discards the result; the static inside Get keeps it for later callers.
BackgroundLoad::BackgroundLoad() : m_thread([] { Get(); }) {}

BackgroundLoad::~BackgroundLoad()
{
    m_thread.join();
}

} // namespace CurlLibrary
