#include "net/dispatch.h"
#include "net/frame_reader.h"
#include "net/message.h"
#include "net/payload_reader.h"
#include "net/receive_queue.h"

#include <gtest/gtest.h>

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
