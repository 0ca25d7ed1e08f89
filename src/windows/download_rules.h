#pragma once
// The lobby download window's rules: where the installer is fetched from, what file it
// becomes, and the window's texts. Standard C++ only.

#include "client/setting_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellamy::windows {

inline constexpr const char* kDownloadCaption = "Download The Orbeck Lobby";
inline constexpr const char* kDownloadOffer =
    "Download The Orbeck Lobby Now to play this  and other exciting games online with other "
    "players!";
inline constexpr const char* kGetCaption = "Download And Install The Orbeck Lobby Now";
inline constexpr const char* kAbortCaption = "Stop Download";
inline constexpr const char* kSoloNote = "To proceed to the game without the ability to play "
                                         "against others click the button below.";
inline constexpr const char* kSoloCaption = "Play Solo Game";
inline constexpr const char* kFirewallNote =
    "Note: Even if you are playing offline, you will need to configure your FIREWALL to allow "
    "the game to access the internet components.";
inline constexpr const char* kOthersNote =
    "If you already have The Orbeck Lobby and you wish to play with others then click the "
    "button below to close this game and open The Orbeck Lobby.";
inline constexpr const char* kOthersCaption = "Play with Others";
inline constexpr const char* kClosedSign = "IS CLOSED";

inline constexpr const char* kLoading = "Loading";
inline constexpr const char* kDownloadFailed = "Download Aborted";
inline constexpr const char* kStoppedByUser = "Download has been aborted.";
inline constexpr const char* kInstalling = "Installing";
inline constexpr const char* kStartFailed = "An Error has Occurred.";
inline constexpr const char* kNoLobby =
    "Please close the game and open the Orbeck Lobby using the icon on your desktop or using "
    "the your Window's start-up menu.";

// The request the lobby's web server expects.
inline constexpr const char* kInstallerPath = "/lobby/orbsetup.exe";
inline constexpr const char* kInstallerParams = "/SP- /silent /noicons";
inline constexpr const char* kRequestVersion = "1.0";
inline constexpr const char* kAgent = "Mozilla/3.0 (compatible)";
inline constexpr const char* kAccept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";

// Settings keys (section "Pellamy") and their defaults. There is no public lobby server:
// the default name is reserved never to resolve, so a fresh install fetches nothing.
inline constexpr const char* kLobbyServerKey = client::setting("LobbyServer").key.data();
inline constexpr const char* kDefaultLobbyServer = client::setting("LobbyServer").fallback.data();
inline constexpr const char* kLobbyProgramKey = client::setting("LobbyProgram").key.data();
inline constexpr const char* kDefaultLobbyProgram = client::setting("LobbyProgram").fallback.data();

// An installer bigger than this is not one; the download stops as a failure.
inline constexpr std::int64_t kMaxInstallerBytes = std::int64_t{256} * 1024 * 1024;

// The download state kept with the first status line.
enum class DownloadState { Idle = 0, Started = 1, Stopped = 2 };

// The installer's URL for a "host" or "host:port" setting (a blank setting means the
// default server). Anything else (a path, user data, a bad port) gives nothing.
std::optional<std::string> installerUrl(std::string_view server);

// The last segment of a URL's path: everything after its last "/".
std::string urlFileName(std::string_view url);

std::string receivedText(std::int64_t bytes);       // "Received N bytes"
std::string bytesText(std::int64_t bytes);          // "N bytes"
std::string downloadingText(std::string_view file); // "Downloading: <file>"

} // namespace pellamy::windows
