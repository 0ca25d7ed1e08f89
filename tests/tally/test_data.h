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

// A container header: the identifier and a size, which need not be the truth.
inline std::string header(const char* identifier, std::uint32_t size) {
    std::string out(identifier, 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(size >> (8 * i)));
    return out;
}

// An LZRW1/KH file whose header states `stated` bytes and whose body holds `blocks` full
// blocks of one letter, a few dozen bytes each: a 1.2 MB file of them unpacks to 1 GiB.
inline std::string bombFile(std::uint32_t stated, std::size_t blocks) {
    // 43 bytes: the flag, one control word, 8 runs of 4095 "A" and 8 literal "A".
    std::string block = hex("40 FF 00");
    for (int i = 0; i < 8; ++i)
        block += hex("00 0F EF 41");
    block += std::string(8, 'A');
    std::string out = header("WRZL", stated);
    for (std::size_t i = 0; i < blocks; ++i) {
        out.push_back(static_cast<char>(block.size() & 0xFF));
        out.push_back(static_cast<char>(block.size() >> 8));
        out += block;
    }
    return out + hex("01 00 80");
}

// The plain table of a tally of `rows` rows (the own row and rows - 1 opponents), with
// counters that add up and session columns at "0", as every loaded tally has them.
inline std::string tallyTable(int rows) {
    std::string out = "9\r\n" + std::to_string(rows) + "\r\n";
    auto cell = [](int col, int row) -> std::string {
        if (col == 0)
            return row == 0 ? "0" : "Player " + std::to_string(row);
        if (col >= 5)
            return "0";
        if (row == 0)
            return col == 4 ? "0" : std::to_string(col * 7);
        // Games = his wins + my wins + neither.
        const int his = row % 5, mine = row % 7, neither = row % 3;
        const int values[] = {his + mine + neither, his, mine, neither};
        return std::to_string(values[col - 1]);
    };
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < rows; ++r)
            out += cell(c, r) + "\r\n";
    return out;
}

} // namespace pellamy::tally::test
