#pragma once
// Inputs shared by the tally tests: hex byte strings and reproducible mixed data.

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

namespace pellamy::tally::test {

// "57 52 5A 4C" -> the four bytes.
inline std::string hex(std::string_view text) {
    std::string out;
    int high = -1;
    for (char c : text) {
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

// Random bytes, no structure at all.
inline std::string noise(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(random() & 0xFF);
    return out;
}

// Text that looks like a tally and a chat: names, counters and sentences, with a little
// noise, so both codecs find matches of every length and distance.
inline std::string mixedText(std::size_t size, std::uint32_t seed) {
    static const char* const words[] = {
        "Vodu", "rolled", "a",     "seven", "and",   "shut",  "the",    "box",  "again",  "Ann",
        "wins", "round",  "tiles", "nine",  "eight", "marks", "dice",   "game", "host",   "tally",
        "Bob",  "Cid",    "lucky", "turn",  "score", "open",  "closed", "well", "played", "GG"};
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size) {
        switch (random() % 4) {
        case 0:
            out += std::to_string(random() % 1000) + "\r\n";
            break;
        case 1:
            for (int i = 0; i < 3; ++i)
                out.push_back(static_cast<char>(random() & 0xFF));
            break;
        default:
            for (unsigned i = 0, n = 3 + random() % 9; i < n; ++i) {
                out += words[random() % (sizeof words / sizeof *words)];
                out += ' ';
            }
            out += ".\r\n";
        }
    }
    out.resize(size);
    return out;
}

// The plain content of the checked-in LZH file: text with matches, then random digits,
// enough symbols for the adaptive code to halve its counts on the way.
inline std::string lzhGoldenPlain() {
    std::string out = mixedText(60000, 2026);
    std::mt19937 random(2026);
    for (int i = 0; i < 80000; ++i)
        out.push_back(static_cast<char>('0' + random() % 10));
    return out;
}

} // namespace pellamy::tally::test
