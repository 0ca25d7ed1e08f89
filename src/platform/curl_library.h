#pragma once
// libcurl, opened at the first request instead of with the program. A start that never
// downloads anything (nearly every start) then pays neither the time to load and relocate
// it nor the memory of the TLS, SSH, LDAP and Kerberos libraries it brings, some 5 MB.
//
//     const CurlLibrary* curl = curlLibrary();      // opened on the first call
//     if (!curl) ... curlLibraryProblem() says why
//     CURL* easy = curl->easy_init();
//
// Only the functions the HTTP client calls are resolved; a library missing any of them is
// refused as a whole, so a caller never meets a null entry.

#include <curl/curl.h>

#include <string>

namespace pellamy::platform {

// The shared object opened: libcurl's name on every distribution since 2006.
inline constexpr char kCurlLibraryName[] = "libcurl.so.4";

struct CurlLibrary {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_setopt) multi_setopt = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_socket_action) multi_socket_action = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
};

// Opens the library named `file` and resolves every entry; on failure returns false and
// says why in `problem` (the file, and the loader's reason or the missing function).
// The library stays open for the rest of the process.
bool openCurlLibrary(const char* file, CurlLibrary& out, std::string& problem);

// The process's libcurl (kCurlLibraryName), opened on the first call and initialised
// (curl_global_init) once; null when it cannot be opened.
const CurlLibrary* curlLibrary();
// Why curlLibrary() is null; empty while it is not.
std::string curlLibraryProblem();
// Whether the process's libcurl has been opened (by curlLibrary() or anything else).
bool curlLibraryLoaded();

} // namespace pellamy::platform
