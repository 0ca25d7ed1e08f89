#pragma once
// What a peer can make us hold or send, in one place. Each bound is far above anything a
// person at the table produces and far below what would cost the others time or memory.

#include <chrono>
#include <cstddef>

namespace pellamy::net::limits {

// A player's name as the host keeps and relays it (cut at a UTF-8 character boundary).
inline constexpr std::size_t kNameBytes = 64;
// A relayed chat line, action or chatter-sound text; the entry box stops there too.
inline constexpr std::size_t kTextBytes = 4096;
// No message the host sends is longer than this (a chat relay with a full name and a full
// text fits with room to spare).
inline constexpr std::size_t kHostMessageBytes = 8 * 1024;
// Bytes waiting without a terminator: no message comes near it; the connection is closed.
inline constexpr std::size_t kUnterminatedBytes = 64 * 1024;
// One connection's lines waiting in a receive queue, by count and by bytes.
inline constexpr std::size_t kQueuedLines = 500;
inline constexpr std::size_t kQueuedBytes = 256 * 1024;
// Bytes waiting to be sent to one peer that does not read them.
inline constexpr std::size_t kSendBacklogBytes = 1024 * 1024;
// Time from a connection's arrival to its login.
inline constexpr std::chrono::milliseconds kLoginTimeout{30'000};
// New connections from one address within a window.
inline constexpr int kConnectionsPerWindow = 20;
inline constexpr std::chrono::milliseconds kConnectionWindow{10'000};
// Connections of one address that may wait for their login at the same time.
inline constexpr int kWaitingLoginsPerAddress = 2;
// Lines the host relays to everybody on behalf of one address (chat, actions, sounds,
// watch changes, slides, game starts), shared by all its connections: a burst, then a
// steady rate. The address keeps what it has used for at least kAllowanceMemory, so a
// reconnect does not bring a fresh burst.
inline constexpr int kChatLinesPerSecond = 10;
inline constexpr int kChatBurst = 10;
inline constexpr std::chrono::milliseconds kAllowanceMemory{60'000};
// Bytes of a peer's text quoted in one line of the host's log.
inline constexpr std::size_t kLoggedPeerBytes = 200;
// Repeated drops from one source are told in at most one log line per interval.
inline constexpr std::chrono::milliseconds kDropReportInterval{1'000};

} // namespace pellamy::net::limits
