// Property: nothing a machine on the network announces or answers makes the lobby hold
// more than its bounds or show anything but clean text: TXT strings, status answers and
// names of any bytes give known fields within their ranges (or none), and every text
// meant for the screen is valid UTF-8, within its bound, free of controls, line
// separators and direction overrides, and unchanged when cleaned again.

#include "discovery/status_query.h"
#include "discovery/table_list.h"
#include "discovery/table_record.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pellamy::discovery;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

void checkShown(const std::string& text, std::size_t max) {
    check(text.size() <= max);
    check(shownText(text, max) == text); // valid UTF-8 and clean already
    for (unsigned char c : text)
        check(c >= 0x20 && c != 0x7f);
    for (const char* banned : {"\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xae",
                               "\xe2\x81\xa6", "\xe2\x80\x8f"})
        check(text.find(banned) == std::string::npos);
}

void checkStatus(const AnnouncedStatus& s) {
    check(!s.seated || (*s.seated >= 0 && *s.seated <= kSeats));
    check(!s.spectators || (*s.spectators >= 0 && *s.spectators <= kSpectatorPlaces));
    check(!s.marks || (*s.marks >= kMarksMin && *s.marks <= kMarksMax));
    check(s.version.size() <= kVersionBytes);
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
        check(list.vanished(key));
    }
    check(list.rows().empty());
    return 0;
}
