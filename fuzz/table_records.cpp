// Property: nothing a machine on the network announces or answers makes the lobby hold
// more than its bounds or show anything but clean text: TXT strings, status answers and
// names of any bytes give known fields within their ranges (or none), and every text
// meant for the screen is valid UTF-8, within its bound, free of controls, line
// separators and direction overrides, and unchanged when cleaned again.

#include "discovery/status_query.h"
#include "discovery/table_list.h"
#include "discovery/table_record.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pellamy::discovery;

namespace {

void checkShown(const std::string& text, std::size_t max) {
    FUZZ_CHECK(text.size() <= max, "a text shown stays within its bound");
    FUZZ_CHECK(shownText(text, max) == text, "a text shown is valid UTF-8 and clean already");
    for (unsigned char c : text)
        FUZZ_CHECK(c >= 0x20 && c != 0x7f, "a text shown holds no control byte");
    for (const char* banned : {"\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xae",
                               "\xe2\x81\xa6", "\xe2\x80\x8f"})
        FUZZ_CHECK(text.find(banned) == std::string::npos,
                   "a text shown holds no line separator or direction override");
}

void checkStatus(const AnnouncedStatus& s) {
    FUZZ_CHECK(!s.seated || (*s.seated >= 0 && *s.seated <= kSeats),
               "the seated count is one a table can have");
    FUZZ_CHECK(!s.spectators || (*s.spectators >= 0 && *s.spectators <= kSpectatorPlaces),
               "the spectator count is one a table can have");
    FUZZ_CHECK(!s.marks || (*s.marks >= kMarksMin && *s.marks <= kMarksMax),
               "the marks to win are ones a game can be played to");
    FUZZ_CHECK(s.version.size() <= kVersionBytes, "a table's version stays within its bound");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as TXT strings, cut at every zero byte.
    std::vector<std::string> strings;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        strings.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    checkStatus(readTxtStrings(strings));

    // The bytes as a status answer, with and without the head.
    for (const std::string& datagram : {bytes, std::string(kAnswerHead) + bytes}) {
        if (const std::optional<StatusAnswer> answer = readStatusAnswer(datagram)) {
            checkShown(answer->name, kInstanceNameBytes);
            checkStatus(answer->status);
        }
    }

    // The bytes as a name, a host name and a player's name.
    checkShown(shownText(bytes, kInstanceNameBytes), kInstanceNameBytes);
    checkShown(instanceName(bytes, bytes), kInstanceNameBytes);

    TableList list(4);
    const ServiceKey key{1, 0, bytes, "local"};
    if (list.appeared(key)) {
        list.resolved(key, bytes, 7772, strings);
        for (const TableRow& row : list.rows()) {
            checkShown(row.name, kInstanceNameBytes);
            checkShown(row.host, kHostTextBytes);
            checkStatus(row.status);
        }
        FUZZ_CHECK(list.vanished(key), "a table that appeared can vanish");
    }
    FUZZ_CHECK(list.rows().empty(), "a table gone from the network is gone from the list");
    return 0;
}
