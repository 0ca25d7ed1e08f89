/*
 * Makes and reads the status datagrams and paces answers. The question is the fixed head padded
 * with zero bytes to exactly kQueryBytes. An answer is the answer head, a name line and one line
 * per TXT string, cut to kQueryBytes.
 */
#include "discovery/status_query.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pellamy::discovery {

std::string statusQuery() {
    std::string query(kQueryHead);
    query.resize(kQueryBytes, '\0');
    return query;
}

bool isStatusQuery(std::string_view datagram) {
    return datagram.size() == kQueryBytes &&
           datagram.substr(0, std::strlen(kQueryHead)) == std::string_view(kQueryHead);
}

std::string statusAnswer(std::string_view name, const TableStatus& status) {
    std::string answer(kAnswerHead);
    answer += "name=" + shownText(name, kInstanceNameBytes) + "\n";
    for (const std::string& entry : txtStrings(status))
        answer += shownText(entry, kTxtStringBytes) + "\n";
    // Cannot happen with the bounds above; kept so that no answer is ever the larger.
    if (answer.size() > kQueryBytes)
        answer.resize(kQueryBytes);
    return answer;
}

std::optional<StatusAnswer> readStatusAnswer(std::string_view datagram) {
    const std::string_view head(kAnswerHead);
    if (datagram.size() > kQueryBytes || datagram.substr(0, head.size()) != head)
        return std::nullopt;
    StatusAnswer answer;
    std::vector<std::string> strings;
    std::string_view rest = datagram.substr(head.size());
    bool named = false;
    while (!rest.empty()) {
        // A last line without a newline runs to the end: find gives npos, min turns it into
        // rest.size(), and the whole rest is removed.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // Only the first name= line names the table; a later one is kept among the TXT strings.
        if (line.substr(0, 5) == "name=" && !named) {
            named = true;
            answer.name = shownText(line.substr(5), kInstanceNameBytes);
        } else if (!line.empty()) {
            strings.emplace_back(line);
        }
    }
    answer.status = readTxtStrings(strings);
    return answer;
}

bool AnswerAllowance::take(std::int64_t nowMs) {
    const std::int64_t full = std::int64_t{burst_} * 1000;
    // Refills perSecond thousandths of a token for each elapsed millisecond, up to burst whole
    // tokens: at 20 per second, 50 ms adds 1000, which is one answer. A clock that steps back
    // refills nothing, and lastMs_ keeps the later time.
    if (lastMs_ && nowMs > *lastMs_)
        milliTokens_ = std::min(full, milliTokens_ + (nowMs - *lastMs_) * perSecond_);
    lastMs_ = lastMs_ ? std::max(*lastMs_, nowMs) : nowMs;
    if (milliTokens_ < 1000)
        return false;
    milliTokens_ -= 1000;
    return true;
}

} // namespace pellamy::discovery
