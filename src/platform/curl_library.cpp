/*
 * Loads libcurl at run time with dlopen and fills a table of its entry points with dlsym. The
 * process-wide table is built on the first call to curlLibrary() or curlLibraryProblem(); both
 * read one function-local static, so the open and curl_global_init run once, and the outcome (the
 * table, or why it failed) is kept for the rest of the process. curlLibraryLoaded() only asks the
 * loader whether the library is already present.
 */
#include "platform/curl_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace pellamy::platform {

namespace {

struct Opened {
    CurlLibrary library;
    std::string problem;
    bool ok = false;
};

const Opened& opened() {
    // As a function-local static, this lambda runs once even when several threads make the first
    // call together.
    static const Opened once = [] {
        Opened o;
        o.ok = openCurlLibrary(kCurlLibraryName, o.library, o.problem);
        // A library that opens but fails curl_global_init is refused, and its handle stays open.
        if (o.ok && o.library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            o.ok = false;
            o.problem = std::string(kCurlLibraryName) + " could not be initialised";
        }
        return o;
    }();
    return once;
}

} // namespace

bool openCurlLibrary(const char* file, CurlLibrary& out, std::string& problem) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        problem = why ? why : std::string(file) + " could not be opened";
        return false;
    }
    CurlLibrary found;
    bool complete = true;
    // Each entry gets dlsym's result cast to its own pointer type; only the first missing name is
    // kept in problem.
    auto resolve = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(handle, name));
        if (!entry && complete) {
            complete = false;
            problem = std::string(file) + " has no " + name;
        }
    };
    resolve(found.global_init, "curl_global_init");
    resolve(found.easy_init, "curl_easy_init");
    resolve(found.easy_setopt, "curl_easy_setopt");
    resolve(found.easy_getinfo, "curl_easy_getinfo");
    resolve(found.easy_cleanup, "curl_easy_cleanup");
    resolve(found.easy_strerror, "curl_easy_strerror");
    resolve(found.multi_init, "curl_multi_init");
    resolve(found.multi_setopt, "curl_multi_setopt");
    resolve(found.multi_add_handle, "curl_multi_add_handle");
    resolve(found.multi_remove_handle, "curl_multi_remove_handle");
    resolve(found.multi_socket_action, "curl_multi_socket_action");
    resolve(found.multi_info_read, "curl_multi_info_read");
    resolve(found.multi_cleanup, "curl_multi_cleanup");
    resolve(found.slist_append, "curl_slist_append");
    resolve(found.slist_free_all, "curl_slist_free_all");
    resolve(found.url, "curl_url");
    resolve(found.url_set, "curl_url_set");
    resolve(found.url_get, "curl_url_get");
    resolve(found.url_cleanup, "curl_url_cleanup");
    resolve(found.free, "curl_free");
    // A partial table is never copied to out, so out keeps its earlier contents on failure.
    if (!complete) {
        dlclose(handle);
        return false;
    }
    out = found;
    return true;
}

const CurlLibrary* curlLibrary() {
    const Opened& o = opened();
    return o.ok ? &o.library : nullptr;
}

std::string curlLibraryProblem() {
    const Opened& o = opened();
    return o.ok ? std::string() : o.problem;
}

bool curlLibraryLoaded() {
    // RTLD_NOLOAD returns a handle only if the library is already loaded; the dlclose gives back
    // the reference this check took.
    void* handle = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

} // namespace pellamy::platform
