/*
 * Checks the chat's text rules by running tables of inputs through free functions and comparing
 * the results. The rules covered are colour names and numbers as text, the bold head of a line,
 * the colour carried after a bar in a received payload, and the wire message built from a typed
 * line. Also covered are finding link spans around a position or along a whole line, cleaning
 * shown text and names, and the phrase allowance's tick count. Each failing case is reported with
 * its input through SCOPED_TRACE or the streamed message.
 */
#include "chat/chat_rules.h"
#include "chat/colour_text.h"
#include "chat/link_finder.h"
#include "chat/shown_text.h"
#include "unsafe_characters.h"

#include <gtest/gtest.h>

#include <string>

using namespace pellamy::chat;

namespace {

// Pairs a colour name with the value colourToText must produce for it and textToColour must read
// back from it.
struct NamedValue {
    const char* name;
    Colour value;
};

// Sixteen standard colours with red in the low byte (clRed is 0x0000FF, clBlue 0xFF0000), then the
// none value, then system colours counting up from 0x80000000. Any value missing from this table
// is expected to travel as hex text instead of a name.
const NamedValue kNamed[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0x80000000},
    {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003},
    {"clMenu", 0x80000004},
    {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},
    {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009},
    {"clActiveBorder", 0x8000000A},
    {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C},
    {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F},
    {"clBtnShadow", 0x80000010},
    {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},
    {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},
    {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},
};

// Uppercases only ASCII a to z by subtracting 32 ('a', 97, becomes 'A', 65) and leaves every other
// byte unchanged. This is enough here because every name in kNamed is ASCII, and it lets the test
// show that name lookup ignores case.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

} // namespace

// Each name must come from its value and read back to it, also in capitals: CLBLUE must give
// 0xFF0000.
TEST(ColourText, EveryStandardAndSystemNameReadsAndWritesBothWays) {
    for (const auto& [name, value] : kNamed) {
        SCOPED_TRACE(name);
        EXPECT_EQ(colourToText(value), name);
        EXPECT_EQ(textToColour(name), value);
        EXPECT_EQ(textToColour(upper(name)), value);
    }
}

// Values with no name, including 0x7FFFFFFF and 0xFFFFFFFF, must come out as nine characters, '$'
// followed by eight zero-padded hex digits, and read back unchanged. The last check shows the
// padding: 0x80FF becomes $000080FF.
TEST(ColourText, UnnamedValuesTravelAsEightHexDigitsAndComeBackEqual) {
    for (Colour value : {0x000080FFu, 0x00000001u, 0x00ECF9F8u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        std::string text = colourToText(value);
        ASSERT_EQ(text.size(), 9u);
        EXPECT_EQ(text.front(), '$');
        EXPECT_EQ(textToColour(text), value) << text;
    }
    EXPECT_EQ(colourToText(0x000080FF), "$000080FF");
}

// Decimal text is read as a signed 32-bit number whose bits become the colour, so -1 gives
// 0xFFFFFFFF, 2147483647 is the largest accepted and 2147483648 is refused. Hex after '$' takes
// one to eight digits in either case. Nine digits, no digits or non-hex digits are refused. So are
// empty text, a leading or trailing blank, trailing letters, unknown words and a lone sign.
TEST(ColourText, ReadsDecimalAndShortHexAndRejectsTheRest) {
    struct Case {
        const char* text;
        std::optional<Colour> expected;
    } cases[] = {
        {"255", 0xFF},
        {"16711680", 0xFF0000},
        {"-1", 0xFFFFFFFF},
        {"+7", 7},
        {"2147483647", 0x7FFFFFFF},
        {"2147483648", std::nullopt},
        {"$ff", 0xFF},
        {"$8000000F", 0x8000000F},
        {"$123456789", std::nullopt},
        {"$", std::nullopt},
        {"$GG", std::nullopt},
        {"", std::nullopt},
        {" 12", std::nullopt},
        {"12a", std::nullopt},
        {"blue", std::nullopt},
        {"clBlue ", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textToColour(c.text), c.expected) << '"' << c.text << '"';
}

// The head runs up to and including the first colon, and later colons stay in the rest, so 'a:b'
// splits into 'a:' and 'b'. Without a colon the head is empty and the whole text is the rest.
TEST(ChatLine, HeadIsBoldUpToTheFirstColonOnly) {
    struct Case {
        const char* text;
        const char* head;
        const char* rest;
    } cases[] = {
        {"Max chats: hi: there", "Max chats:", " hi: there"},
        {"no colon here", "", "no colon here"},
        {":", ":", ""},
        {"", "", ""},
        {"a:b", "a:", "b"},
    };
    for (const auto& c : cases) {
        LineParts parts = splitHead(c.text);
        EXPECT_EQ(parts.head, c.head) << c.text;
        EXPECT_EQ(parts.rest, c.rest) << c.text;
    }
}

// The text is always what precedes the first bar. The colour is read from what follows it only
// when there is exactly one bar and that text names or encodes a colour. No bar, a second bar, or
// an empty or unreadable colour falls back to kRed, so 'a|b|clBlue' shows 'a' in red.
TEST(ChatLine, ReceivedPayloadTakesItsColourAfterTheFirstBar) {
    struct Case {
        const char* payload;
        const char* text;
        Colour colour;
    } cases[] = {
        {"Max chats: hello|clBlue", "Max chats: hello", kBlue},
        {"Max chats: hello|$000080FF", "Max chats: hello", 0x80FF},
        {"Max chats: hello|clgreen", "Max chats: hello", 0x008000},
        {"Max chats: no bar at all", "Max chats: no bar at all", kRed},
        {"Max chats: a|b|clBlue", "Max chats: a", kRed},
        {"Max chats: odd|notacolour", "Max chats: odd", kRed},
        {"Max chats: empty|", "Max chats: empty", kRed},
        {"|clBlue", "", kBlue},
        {"", "", kRed},
    };
    for (const auto& c : cases) {
        ReceivedLine line = chatrecieved(c.payload);
        EXPECT_EQ(line.text, c.text) << c.payload;
        EXPECT_EQ(line.colour, c.colour) << c.payload;
    }
}

// With the login and seat 3, a plain line becomes CMD_chat+3+text|colour plus the 0xFF terminator,
// with '+', '|' and blanks kept as typed. A line starting '/me' becomes CMD_action with its first
// four characters dropped, so '/meow' sends 'w' and '/me' sends an empty action. Other slash lines
// and an empty line send nothing but still clear the box. A 0xFF inside the typed text is removed,
// so it cannot end the message early.
TEST(Sendit, TypedLinesBecomeChatOrActionMessages) {
    struct Case {
        const char* typed;
        std::optional<std::string> message;
    } cases[] = {
        {"hello", std::string("CMD_chat+3+hello|clBlack\xFF")},
        {"a+b|c", std::string("CMD_chat+3+a+b|c|clBlack\xFF")},
        {" spaced ", std::string("CMD_chat+3+ spaced |clBlack\xFF")},
        {"/me waves", std::string("CMD_action+3+waves|$000080FF\xFF")},
        {"/me", std::string("CMD_action+3+|$000080FF\xFF")},
        {"/me ", std::string("CMD_action+3+|$000080FF\xFF")},
        {"/meow", std::string("CMD_action+3+w|$000080FF\xFF")},
        {"/who is here", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
        {"sneaky\xFF"
         "CMD_kickhim+1+2+",
         std::string("CMD_chat+3+sneakyCMD_kickhim+1+2+|clBlack\xFF")},
    };
    for (const auto& c : cases) {
        // The arguments are the typed text, the logged-in flag, the seat, the chat colour and the
        // action colour, as the colour test further down shows with kBlue and kRed.
        SendOutcome out = sendit(c.typed, true, 3, kBlack, 0x000080FF);
        EXPECT_TRUE(out.clearBox) << c.typed;
        EXPECT_EQ(out.message, c.message) << c.typed;
    }
}

// Without the login no message is built and clearBox stays false, so whatever was typed stays in
// the box.
TEST(Sendit, BeforeTheLoginNothingIsSentAndTheTextStays) {
    for (const char* typed : {"hello", "/me waves", ""}) {
        SendOutcome out = sendit(typed, false, 0, kBlack, kBlack);
        EXPECT_FALSE(out.clearBox) << typed;
        EXPECT_FALSE(out.message) << typed;
    }
}

TEST(Sendit, ChatUsesTheTextColourAndActionsTheActionColour) {
    EXPECT_EQ(sendit("hi", true, 1, kBlue, kRed).message, std::string("CMD_chat+1+hi|clBlue\xFF"));
    EXPECT_EQ(sendit("/me hi", true, 1, kBlue, kRed).message,
              std::string("CMD_action+1+hi|clRed\xFF"));
}

namespace {

// Turns the span returned by findLink into the linked text itself, or nullopt when no link covers
// pos, so the cases can compare strings.
std::optional<std::u16string> linkAt(std::u16string_view text, std::size_t pos) {
    auto span = findLink(text, pos);
    if (!span)
        return std::nullopt;
    return std::u16string(text.substr(span->start, span->length));
}

} // namespace

TEST(LinkFinder, FindsTheLinkAroundThePointer) {
    struct Case {
        std::u16string_view text;
        std::size_t pos;
        std::optional<std::u16string> link;
    } cases[] = {
        {u"see www.example.com. now", 8, u"www.example.com"},
        {u"see www.example.com. now", 4, u"www.example.com"},
        {u"see www.example.com. now", 19, u"www.example.com"},
        {u"see www.example.com. now", 3, std::nullopt},  // the blank
        {u"see www.example.com. now", 21, std::nullopt}, // another word
        {u"(http://a.org/x/)!", 5, u"http://a.org/x/"},
        {u"see https://secure.example.org/a?b=1. now", 10, u"https://secure.example.org/a?b=1"},
        {u"HTTPS://Example.ORG/", 0, u"HTTPS://Example.ORG/"},
        {u"https://", 3, std::nullopt},
        {u"go HTTP://Example.ORG/Path\"", 6, u"HTTP://Example.ORG/Path"},
        {u"x:mailto:me@home.net,", 3, u"mailto:me@home.net"},
        {u"mailto:", 2, std::nullopt},
        {u"www.", 1, std::nullopt},
        {u"www.!", 1, std::nullopt},
        {u"www.a", 1, u"www.a"},
        {u"news:comp.lang", 0, u"news:comp.lang"},
        {u"ftp://files.net/pub/ end", 2, u"ftp://files.net/pub/"},
        {u"file://c:/x telnet://h gopher://g", 14, u"telnet://h"},
        {u"line one\r\nwww.two.org\r\n", 12, u"www.two.org"},
        // An invitation to a table, whatever other prefix its token holds.
        {u"join pellamy://10.0.0.5:7790.", 8, u"pellamy://10.0.0.5:7790"},
        {u"at:PELLAMY://box.lan/www.x", 4, u"PELLAMY://box.lan/www.x"},
        {u"pellamy://", 3, std::nullopt},
        {u"plain words only", 3, std::nullopt},
        {u"short", 5, std::nullopt}, // past the end
        {u"", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linkAt(c.text, c.pos), c.link)
            << std::string(c.text.begin(), c.text.end()) << " @" << c.pos;
    }
}

// When one token holds several known prefixes, the prefix earliest in the finder's fixed list wins
// even if another starts sooner in the token. The link then runs from that prefix to the end of
// the token.
TEST(LinkFinder, PrefixesAreTriedInTheirFixedOrderNotByPosition) {
    // "www." appears first in the token, but "http://" comes first in the list.
    EXPECT_EQ(linkAt(u"www.a.com?u=http://b.org", 0), u"http://b.org");
    // "mailto:" is tried before "www.", so the link starts at "mailto:".
    EXPECT_EQ(linkAt(u"www.x/mailto:y@z", 0), u"mailto:y@z");
}

// findLinks walks the line token by token and returns each link once, in order of appearance, with
// trailing punctuation cut. Bare prefixes yield nothing, and an empty line gives an empty list.
TEST(LinkFinder, EveryLinkOfALineIsFoundOnceInOrder) {
    const std::u16string_view line =
        u"Ann chats: https://a.org/x, www.b.net and mailto:c@d.e; plain: words. pellamy://f:1";
    std::vector<std::u16string> links;
    for (const LinkSpan& span : findLinks(line))
        links.emplace_back(line.substr(span.start, span.length));
    EXPECT_EQ(links, (std::vector<std::u16string>{u"https://a.org/x", u"www.b.net", u"mailto:c@d.e",
                                                  u"pellamy://f:1"}));
    EXPECT_TRUE(findLinks(u"no links here: www. mailto:").empty());
    EXPECT_TRUE(findLinks(u"").empty());
}

// Whatever a host sends, what is shown of it starts no line and turns no text round: each
// such character is one space, and everything around it stays.
TEST(ShownText, EveryCharacterThatStartsALineOrTurnsTextRoundIsASpace) {
    // Each character in the shared unsafe list must turn into exactly one space, also when doubled
    // and at the end of a name, while the text around it stays byte for byte.
    for (const auto& c : pellamy::test::unsafeCharacters()) {
        EXPECT_EQ(shownText("Eve" + c.utf8 + "Ann chats: hi"), "Eve Ann chats: hi") << c.name;
        EXPECT_EQ(shownText(c.utf8 + c.utf8), "  ") << c.name;
        EXPECT_EQ(shownName("Eve" + c.utf8), "Eve ") << c.name;
    }
    // Neighbours of the refused ranges, other scripts and bytes that are no UTF-8 stay.
    for (const std::string kept :
         {"\xc2\xa0", "\xe2\x80\x8d", "\xe2\x80\xa7", "\xe2\x80\xaf", "\xe2\x81\xa5",
          "\xe2\x81\xaa", "\xd8\x9b", "\xd0\x96", "\xf0\x9f\x8e\xb2", "\x85", "\xe2\x80", "\xc2"})
        EXPECT_EQ(shownText("a" + kept + "b"), "a" + kept + "b");
}

// A name is kept as the host keeps it: 64 bytes, cut at a character boundary.
TEST(ShownText, ANameIsCutWhereTheHostCutsIt) {
    // A 30000-byte name keeps only its first 64 bytes.
    EXPECT_EQ(shownName(std::string(30000, 'x')), std::string(64, 'x'));
    std::string umlauts;
    for (int i = 0; i < 40; ++i)
        umlauts += "\xc3\xa4";
    // 'a' plus forty two-byte characters would be split inside the 32nd character at 64 bytes. So
    // the cut backs off to 63 bytes: 'a' plus 31 whole characters, which are 62 bytes.
    EXPECT_EQ(shownName("a" + umlauts), "a" + umlauts.substr(0, 62));
    EXPECT_EQ(shownName("Ann"), "Ann");
}

// The allowance starts available, consume takes it once, and a second consume fails. After it is
// taken, 100 ticks keep it taken and the 101st gives it back. Then it can be consumed again and
// stays gone through the next 100 ticks.
TEST(PhraseAllowance, ComesBackOnTheHundredAndFirstTick) {
    PhraseAllowance a;
    EXPECT_TRUE(a.allowed());
    a.tick();
    EXPECT_TRUE(a.consume());
    EXPECT_FALSE(a.consume());
    for (int i = 0; i < 100; ++i) {
        a.tick();
        ASSERT_FALSE(a.allowed()) << "tick " << i + 1;
    }
    a.tick();
    EXPECT_TRUE(a.allowed());
    EXPECT_TRUE(a.consume());
    for (int i = 0; i < 100; ++i)
        a.tick();
    EXPECT_FALSE(a.allowed());
}
