// Where the lobby installer is fetched from, and the name it is stored under.

#include "windows/download_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pellamy::windows {
namespace {

TEST(InstallerUrl, TakesAHostOrHostAndPortAndNothingThatCouldChangeThePath) {
    struct Case {
        const char* setting;
        std::optional<std::string> url;
    };
    // Surrounding blanks are trimmed, and an empty or blank setting falls back to the default
    // host. A name, an address with a port, or a bracketed IPv6 address with or without a port
    // becomes an http URL with /lobby/orbsetup.exe appended. A port must be digits from 1 to
    // 65535. Anything that could add a path, query, user part, fragment or scheme, and any space,
    // leading dash or junk after the brackets, gives nullopt.
    const Case cases[] = {
        {"", "http://lobby.orbeck.invalid/lobby/orbsetup.exe"},
        {"   ", "http://lobby.orbeck.invalid/lobby/orbsetup.exe"},
        {"downloads.example.org", "http://downloads.example.org/lobby/orbsetup.exe"},
        {" 127.0.0.1:8080 ", "http://127.0.0.1:8080/lobby/orbsetup.exe"},
        {"[::1]:81", "http://[::1]:81/lobby/orbsetup.exe"},
        {"[::1]", "http://[::1]/lobby/orbsetup.exe"},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:", std::nullopt},
        {"host:80x", std::nullopt},
        {"evil.example/other/file?", std::nullopt},
        {"user@host", std::nullopt},
        {"host#x", std::nullopt},
        {"http://host", std::nullopt},
        {"ho st", std::nullopt},
        {"-host", std::nullopt},
        {"[::1]x", std::nullopt},
        {"[zz]", std::nullopt},
    };
    // The setting is printed in quotes so that a failing blank case can be told apart from the
    // empty one.
    for (const Case& c : cases)
        EXPECT_EQ(installerUrl(c.setting), c.url) << '"' << c.setting << '"';
}

TEST(InstallerUrl, TheFileNameIsTheLastPathSegment) {
    EXPECT_EQ(urlFileName("http://127.0.0.1:8080/lobby/orbsetup.exe"), "orbsetup.exe");
    EXPECT_EQ(urlFileName("orbsetup.exe"), "orbsetup.exe");
    // A URL ending in a slash has an empty last segment, so the name is empty, while a string
    // without any slash is its own name.
    EXPECT_EQ(urlFileName("http://host/lobby/"), "");
}

} // namespace
} // namespace pellamy::windows
