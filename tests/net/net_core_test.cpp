#include "net/address_key.h"
#include "net/dispatch.h"
#include "net/frame_reader.h"
#include "net/message.h"
#include "net/payload_reader.h"
#include "net/receive_queue.h"
#include "net/tsock_address.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace pellamy::net;

namespace {

std::vector<std::string> drain(ReceiveQueue& queue) {
    std::vector<std::string> lines;
    while (!queue.empty())
        lines.push_back(queue.take());
    return lines;
}

const std::string T(1, kTerminator);

} // namespace

TEST(Compose, BuildsExactWireText) {
    struct Case {
        std::string built;
        std::string expected;
    };
    const Case cases[] = {
        {compose("CMD_full"), "CMD_full+" + T},
        {compose("CMD_winner", {3, ""}), "CMD_winner+3+" + T},
        {compose("CMD_placedice", {1, 4, 2, 6, ""}), "CMD_placedice+1+4+2+6+" + T},
        {compose("CMD_nextplayer", {2}), "CMD_nextplayer+2" + T},
        {compose("CMD_chat", {"1", "a+b|clRed"}), "CMD_chat+1+a+b|clRed" + T},
        {composeRaw("CMD_sendlogininfo", "7"), "CMD_sendlogininfo+7" + T},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.expected);
}

TEST(Compose, CleanTextRemovesOnlyTheTerminator) {
    EXPECT_EQ(cleanText("Ann\xFF"
                        "CMD_kickhim+1+2+\xFF"),
              "AnnCMD_kickhim+1+2+");
    EXPECT_EQ(cleanText("caf\xE9 +x"), "caf\xE9 +x");
    EXPECT_EQ(cleanText(""), "");
}

TEST(Compose, PeerTextIsOneLineCutAtACharacterBoundary) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"a\r\nb\tc\x01\x1F\x7F", 64, "a  b c   "},
        {"abcdef", 4, "abcd"},
        {"ab\xC3\xA9", 3, "ab"},         // a two-byte letter does not fit
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"}, // it fits exactly
        {"a\xE2\x82\xAC", 3, "a"},       // nor a three-byte sign cut after two bytes
        {"\xF0\x9F\x8E\xB2x", 4, "\xF0\x9F\x8E\xB2"},
        {"", 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peerText(c.text, c.limit), c.expected) << c.text;
}

const std::string kFFFD = "\xEF\xBF\xBD";

// U+2029 once let a player named "Eve<U+2029>Ann" write a bold line of "Ann" in every
// chat; U+202E turned the rest of a line round.
TEST(Compose, PeerTextMakesLineBreakingAndTurningCharactersSpaces) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"line separator",
         "Eve\xE2\x80\xA8"
         "Ann",
         "Eve Ann"},
        {"paragraph separator",
         "Eve\xE2\x80\xA9"
         "Ann chats: hi",
         "Eve Ann chats: hi"},
        {"next line",
         "a\xC2\x85"
         "b",
         "a b"},
        {"C1 controls", "\xC2\x80\xC2\x9B[2J\xC2\x9F", "  [2J "},
        {"right-to-left override",
         "abc\xE2\x80\xAE"
         "fdp.exe",
         "abc fdp.exe"},
        {"marks and embeddings",
         "\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "      "},
        {"isolates", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "    "},
        {"Arabic letter mark", "\xD8\x9C", " "},
        {"letters stay", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB2 \xE2\x80\x94",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB2 \xE2\x80\x94"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peerText(c.text, 4096), c.expected) << c.what;
}

// Bytes that are not UTF-8 must not reach a receiver as they are: a lenient decoder reads
// an overlong "\xC0\x8A" as a line feed, and a stray lead byte before a character can
// swallow it or be joined to what follows.
TEST(Compose, PeerTextReplacesEveryBrokenPieceOfUtf8) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"overlong line feed",
         "a\xC0\x8A"
         "b",
         64, "a" + kFFFD + kFFFD + "b"},
        {"overlong three-byte form", "\xE0\x80\x8A", 64, kFFFD + kFFFD + kFFFD},
        {"stray continuation byte",
         "a\x80"
         "b",
         64, "a" + kFFFD + "b"},
        {"lead byte before a control", "\xE2\xE2\x80\xAE", 64, kFFFD + " "},
        {"lead byte before a line feed", "\xC3\n", 64, kFFFD + " "},
        {"cut-off character at the end", "ab\xE2\x80", 64, "ab" + kFFFD},
        {"surrogate", "\xED\xA0\x80", 64, kFFFD + kFFFD + kFFFD},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 64, kFFFD + kFFFD + kFFFD + kFFFD},
        {"bytes never in UTF-8", "\xFE\xFF\xC1\xBF", 64, kFFFD + kFFFD + kFFFD + kFFFD},
        {"a replacement that does not fit", "ab\xFF", 4, "ab"},
        {"a replacement that fits", "ab\xFF", 5, "ab" + kFFFD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peerText(c.text, c.limit), c.expected) << c.what;
}

// Whatever the bytes, the result is well-formed UTF-8 within the limit, holds none of the
// characters that are made spaces, and cleaning it again changes nothing.
TEST(Compose, PeerTextOfRandomBytesIsCleanUtf8) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // Bytes drawn mostly from those that make up the awkward cases.
    const std::string alphabet = "a+|\n\x1B\x7F\x80\x85\x8A\x9F\xA8\xA9\xAE\xBF\xC0\xC2\xD8"
                                 "\xE0\xE2\xED\xF0\xF4\xF5\xFF";
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text)
            c = random() % 4 == 0 ? static_cast<char>(random() % 256)
                                  : alphabet[random() % alphabet.size()];
        const std::size_t limit = random() % 48;
        const std::string clean = peerText(text, limit);
        ASSERT_LE(clean.size(), limit) << "seed " << seed;
        ASSERT_EQ(peerText(clean, limit), clean) << "seed " << seed;
        // Each character is ASCII from 0x20 to 0x7E, or a well-formed sequence that is
        // none of the characters made spaces.
        for (std::size_t at = 0; at < clean.size();) {
            const auto b = static_cast<unsigned char>(clean[at]);
            std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            ASSERT_TRUE(b >= 0x20 && b != 0x7F && (b < 0x80 || b >= 0xC2) && b <= 0xF4)
                << "seed " << seed;
            ASSERT_LE(at + length, clean.size()) << "seed " << seed;
            char32_t c = length == 1 ? b : b & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(clean[at + k]);
                ASSERT_EQ(next & 0xC0, 0x80) << "seed " << seed;
                c = (c << 6) | (next & 0x3F);
            }
            const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
            ASSERT_GE(c, smallest[length]) << "seed " << seed;
            ASSERT_LE(c, 0x10FFFFu) << "seed " << seed;
            ASSERT_FALSE(c >= 0xD800 && c <= 0xDFFF) << "seed " << seed;
            ASSERT_FALSE(c <= 0x9F && c >= 0x7F) << "seed " << seed;
            ASSERT_FALSE(c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E || c == 0x200F ||
                         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
                << "seed " << seed;
            at += length;
        }
    }
}

TEST(Compose, LogQuoteShowsControlsEscapedAndCutsLongText) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"Eve\x1B[2J\r\n", 64, "Eve\\x1B[2J\\x0D\\x0A"},
        {"a\x7F"
         "b\xC2\x85"
         "c\xE2\x80\xA9"
         "d\xE2\x80\xAE"
         "e",
         64, "a\\x7Fb\\u0085c\\u2029d\\u202Ee"},
        {"caf\xC3\xA9", 64, "caf\xC3\xA9"},
        {"bad\xC0\x8A\xFF", 64, "bad\\xC0\\x8A\\xFF"},
        {std::string(300, 'x'), 200, std::string(200, 'x') + "..."},
        {std::string(199, 'x') + "\xC3\xA9", 200, std::string(199, 'x') + "..."},
        {"", 200, ""},
    };
    for (const Case& c : cases) {
        const std::string quoted = logQuote(c.text, c.limit);
        EXPECT_EQ(quoted, c.expected) << c.text;
        EXPECT_EQ(logQuote(quoted, quoted.size()), quoted) << "quoting twice";
    }
}

TEST(AddressKey, IsTheIpv4AddressOrTheIpv6Network) {
    struct Case {
        const char* host;
        const char* key;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"127.0.0.1", "127.0.0.1"},
        {"2001:db8:1:2:a:b:c:d", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::99", "2001:db8:1:2::/64"},
        {"2001:DB8:1:2:0:0:0:1", "2001:db8:1:2::/64"},
        {"2001:db8::1", "2001:db8:0:0::/64"},
        {"fe80::1%eth0", "fe80:0:0:0::/64"},
        {"[2001:db8:1:2::5]", "2001:db8:1:2::/64"},
        {"::1", "0:0:0:0::/64"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"::ffff:c000:207", "192.0.2.7"},
        {"2001:db8::1::2", "2001:db8::1::2"}, // not an address: its own key
        {"1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7:8:9"},
        {"host.example", "host.example"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addressKey(c.host), c.key) << c.host;
}

// The text of an IPv6 address read and written back: the short form, whatever was typed.
TEST(Ipv6Text, ReadsEveryUsualFormAndWritesTheShortOne) {
    struct Case {
        const char* text;
        const char* shortForm; // nullptr: not an address
    };
    const Case cases[] = {
        {"::1", "::1"},
        {"0:0:0:0:0:0:0:1", "::1"},
        {"2001:DB8::1", "2001:db8::1"},
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},    // the first of two equal runs
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"}, // one zero group stays
        {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},                // the longer run
        {"::", "::"},
        {"::ffff:192.0.2.7", "::ffff:192.0.2.7"},
        {"64:ff9b::192.0.2.7", "64:ff9b::c000:207"},
        {"", nullptr},
        {"1", nullptr},
        {"1.2.3.4", nullptr},
        {":::", nullptr},
        {"1::2::3", nullptr},
        {"12345::", nullptr},
        {"1:2:3:4:5:6:7:8:9", nullptr},
        {"1:2:3:4:5:6:7::8", nullptr},
        {"::1%eth0", nullptr},
        {"[::1]", nullptr},
        {"::g", nullptr},
        {"::1.2.3.256", nullptr},
        {"::ffff:1.2.3", nullptr},
    };
    for (const Case& c : cases) {
        const auto bytes = ipv6Address(c.text);
        if (!c.shortForm) {
            EXPECT_FALSE(bytes) << c.text;
            continue;
        }
        ASSERT_TRUE(bytes) << c.text;
        EXPECT_EQ(ipv6Text(*bytes), c.shortForm) << c.text;
        EXPECT_EQ(ipv6Address(ipv6Text(*bytes)), bytes) << c.text;
    }
    EXPECT_FALSE(ipv6Address(std::string(50, ':'))) << "longer than any address";
    EXPECT_EQ(bracketed("2001:db8::1"), "[2001:db8::1]");
    EXPECT_EQ(bracketed("box.lan"), "box.lan");
}

TEST(ReceiveQueue, CountsTheBytesItHolds) {
    ReceiveQueue queue("start");
    EXPECT_EQ(queue.bytes(), 5u);
    queue.push("abc");
    EXPECT_EQ(queue.take(), "start");
    EXPECT_EQ(queue.bytes(), 3u);
    queue.clear();
    EXPECT_EQ(queue.bytes(), 0u);
    EXPECT_EQ(queue.take(), "");
    EXPECT_EQ(queue.bytes(), 0u);
}

TEST(FrameReader, CutsTheStreamAtEveryTerminator) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> lines;
        std::string pending;
    };
    const std::vector<Case> cases = {
        {"two messages in one read", {"CMD_a+1" + T + "CMD_b+2" + T}, {"CMD_a+1", "CMD_b+2"}, ""},
        {"one message over two reads", {"CMD_chat+1+he", "llo" + T}, {"CMD_chat+1+hello"}, ""},
        {"doubled terminator gives one empty line",
         {"CMD_logininfo+1+1.0.2+Ann" + T + T},
         {"CMD_logininfo+1+1.0.2+Ann", ""},
         ""},
        {"tail waits for its terminator", {"CMD_a+" + T + "CMD_b+par"}, {"CMD_a+"}, "CMD_b+par"},
        {"terminator alone in a read", {"CMD_a+", T, T}, {"CMD_a+", ""}, ""},
        {"nothing", {""}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader;
        ReceiveQueue queue;
        queue.clear();
        for (const std::string& read : c.reads)
            ASSERT_TRUE(reader.feed(read, queue));
        EXPECT_EQ(drain(queue), c.lines);
        EXPECT_EQ(reader.pending(), c.pending);
    }
}

TEST(FrameReader, GivesUpOnAnUnterminatedFlood) {
    FrameReader reader;
    ReceiveQueue queue;
    queue.clear();
    std::string almost(FrameReader::kMaxPending, 'x');
    EXPECT_TRUE(reader.feed(almost, queue)) << "exactly the limit is still accepted";
    EXPECT_FALSE(reader.feed("y", queue));
    EXPECT_TRUE(reader.pending().empty());
    EXPECT_TRUE(queue.empty());

    // Complete messages in the same read as the flood are still delivered, in order.
    FrameReader second;
    EXPECT_FALSE(
        second.feed("CMD_a+1" + T + std::string(FrameReader::kMaxPending + 1, 'z'), queue));
    EXPECT_EQ(drain(queue), std::vector<std::string>{"CMD_a+1"});
}

TEST(ReceiveQueue, StartsWithItsInitialLineAndReadsEmptyWhenDrained) {
    ReceiveQueue client("receivedlist");
    EXPECT_EQ(client.take(), "receivedlist");
    EXPECT_TRUE(client.empty());
    EXPECT_EQ(client.take(), "");
    client.push("CMD_a+");
    client.push("CMD_b+");
    EXPECT_EQ(client.take(), "CMD_a+");
    EXPECT_EQ(client.take(), "CMD_b+");

    ReceiveQueue host;
    EXPECT_EQ(host.size(), 1u);
    EXPECT_EQ(host.take(), "");
}

TEST(Dispatch, SplitsAtTheFirstPlus) {
    struct Case {
        std::string line, word, rest;
    };
    const Case cases[] = {
        {"CMD_chat+Ann chats: a+b|clRed", "CMD_chat", "Ann chats: a+b|clRed"},
        {"CMD_full+", "CMD_full", ""},
        {"CMD_full", "", ""},
        {"", "", ""},
        {"+x", "", "x"},
    };
    for (const Case& c : cases) {
        CommandLine cmd = splitCommand(c.line);
        EXPECT_EQ(cmd.word, c.word) << c.line;
        EXPECT_EQ(cmd.rest, c.rest) << c.line;
    }
}

TEST(Dispatch, ComparesEveryWordExactlyAndInOrder) {
    std::vector<std::string> calls;
    Dispatcher d;
    d.on("CMD_chat", [&](const std::string& rest) { calls.push_back("chat:" + rest); });
    d.on("CMD_full", [&](const std::string& rest) { calls.push_back("full:" + rest); });
    d.on("CMD_chat", [&](const std::string& rest) { calls.push_back("chat2:" + rest); });

    EXPECT_TRUE(d.dispatch("CMD_chat+hi"));
    EXPECT_EQ(calls, (std::vector<std::string>{"chat:hi", "chat2:hi"}));

    calls.clear();
    for (const char* ignored : {"CMD_full", "cmd_full+", "CMD_Full+", "CMD_ful+", "CMD_full +", "",
                                "receivedlist", "CMD_unknown+1"})
        EXPECT_FALSE(d.dispatch(ignored)) << ignored;
    EXPECT_TRUE(calls.empty());

    EXPECT_TRUE(d.dispatch("CMD_full+"));
    EXPECT_EQ(calls, std::vector<std::string>{"full:"});
}

TEST(Dispatch, AConversionErrorStopsOnlyThatMessage) {
    std::vector<int> seen;
    Dispatcher d;
    d.on("CMD_n", [&](const std::string& rest) {
        PayloadReader r(rest);
        seen.push_back(r.number());
        seen.push_back(r.number());
    });
    ReceiveQueue queue;
    queue.push("CMD_n+1+x+");
    queue.push("CMD_n+2+3+");
    int errors = 0;
    while (!queue.empty()) {
        try {
            d.dispatch(queue.take());
        } catch (const ConversionError&) {
            ++errors;
        }
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3})) << "changes made before the error stay made";
}

TEST(PayloadReader, ReadsFieldsAndRestFromTheLeft) {
    PayloadReader r("3+Ann+B+x");
    EXPECT_EQ(r.number(), 3);
    EXPECT_EQ(r.field(), "Ann");
    EXPECT_EQ(r.rest(), "B+x");

    PayloadReader noPlus("7");
    EXPECT_EQ(noPlus.field(), "") << "a field with no + after it reads as empty";
    EXPECT_EQ(noPlus.rest(), "7") << "and consumes nothing";
    EXPECT_EQ(noPlus.restNumber(), 7);

    PayloadReader empty("");
    EXPECT_EQ(empty.field(), "");
    EXPECT_EQ(empty.rest(), "");
}

TEST(PayloadReader, NumbersAreDecimalOrAConversionError) {
    struct Case {
        std::string text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"07", true, 7},
        {"12345", true, 12345},
        {"-3", true, -3},
        {"", false, 0},
        {"x", false, 0},
        {"1x", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"-", false, 0},
        {"+1", false, 0},
        {"0x10", false, 0},
        {"99999999999", false, 0},
    };
    for (const Case& c : cases) {
        if (c.ok) {
            EXPECT_EQ(toNumber(c.text), c.value) << c.text;
        } else {
            EXPECT_THROW(toNumber(c.text), ConversionError) << "'" << c.text << "'";
        }
    }
    try {
        toNumber("abc");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

// Counts on the wire carry no sign: a start request's marks of -3 once reached every
// client.
TEST(PayloadReader, UnsignedNumbersRefuseASign) {
    EXPECT_EQ(toUnsigned("5"), 5);
    EXPECT_EQ(toUnsigned("007"), 7);
    EXPECT_EQ(toUnsigned("0"), 0);
    for (const char* text : {"-3", "-0", "", "+3", " 3", "99999999999"})
        EXPECT_THROW(toUnsigned(text), ConversionError) << "'" << text << "'";
}

// A field of 60 KB once went into the error's text whole, and from there into the log.
TEST(PayloadReader, AConversionErrorQuotesAShortStartOfTheText) {
    try {
        toNumber(std::string(60'000, 'x'));
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "'" + std::string(200, 'x') + "...' is not a valid integer value");
    }
}

TEST(PayloadReader, ListsFollowThePlusAtConvention) {
    EXPECT_EQ(PayloadReader("3+4+9").numberList(), (std::vector<int>{3, 4, 9}));
    EXPECT_EQ(PayloadReader("6").numberList(), (std::vector<int>{6}));
    EXPECT_THROW(PayloadReader("3+4+").numberList(), ConversionError) << "trailing + is an item";
    EXPECT_THROW(PayloadReader("").numberList(), ConversionError);
    EXPECT_THROW(PayloadReader("@").numberList(), ConversionError);

    PayloadReader afterSlot("2+1+5");
    EXPECT_EQ(afterSlot.number(), 2);
    EXPECT_EQ(afterSlot.numberList(), (std::vector<int>{1, 5}));

    EXPECT_EQ(splitList(""), std::vector<std::string>{""});
    EXPECT_EQ(splitList("a+b+"), (std::vector<std::string>{"a", "b", ""}));
}
