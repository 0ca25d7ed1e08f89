/*
 * Checks the quick-phrase and sound rules: a phrase click sends only while a shared allowance
 * permits, and phrases have a fixed wire form. Also checked are merging stored phrases with the
 * built-in ones, the editor's cleaning of a phrase, the sound menu, and the handling of a received
 * sound. The last rule is the bot remark chosen for one table layout. Seat names come from a
 * Labels lookup that answers nullopt for any seat missing from its map. The remark picker is
 * passed in as a function, so each choice can be forced and the range it is asked for can be
 * recorded.
 */
#include "chat/phrase_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace pellamy::chat;
using namespace std::string_literals;

namespace {

// Name labels of seats 1 to 6 as a table shows them; other seats have no label.
struct Labels {
    // Seat 1 holds the player and seat 2 the bot's name, and seats 3 to 6 are waiting. Tests
    // overwrite single entries to build other tables.
    std::map<std::string, std::string> names{{"1", "You"},       {"2", "Vodu"},
                                             {"3", "<Waiting>"}, {"4", "<Waiting>"},
                                             {"5", "<Waiting>"}, {"6", "<Waiting>"}};
    // The returned lambda captures this, so the Labels object must outlive every call made through
    // the SeatLabel. Lookup is by exact string, so '02' or '7' finds nothing.
    SeatLabel label() const {
        return [this](std::string_view seat) -> std::optional<std::string> {
            auto it = names.find(std::string(seat));
            if (it == names.end())
                return std::nullopt;
            return it->second;
        };
    }
};

// Sends of a click on every tick from 0 to `ticks`, for the ticks listed in `clicks`.
std::vector<int> sentOnTicks(std::initializer_list<int> clicks, int ticks) {
    PhraseAllowance allowance;
    std::vector<int> sent;
    // On each tick, the clicks listed for it are tried before that tick is counted. So clicks on
    // the same tick see the same allowance, and a duplicate entry is tried twice.
    for (int t = 0; t <= ticks; ++t) {
        for (int c : clicks)
            if (c == t && phraseClick(allowance, "Hi", 1, kBlack))
                sent.push_back(t);
        allowance.tick();
    }
    return sent;
}

} // namespace

// For {0, 100, 101}, the click at tick 0 sends and the ticks counted at the ends of ticks 0 to 99
// are the hundred that keep the allowance taken. The count at the end of tick 100 is the 101st, so
// the click at 101 sends while the one at 100 does not.
TEST(PhraseClick, ClicksWithinAHundredTicksSendOneMessageAndTheHundredAndFirstSends) {
    // A click after tick 0's click: ticks 1..100 keep the allowance taken; the tick after
    // the 101st tick's count gives it back.
    EXPECT_EQ(sentOnTicks({0, 0, 1, 50, 100}, 120), std::vector<int>{0});
    EXPECT_EQ(sentOnTicks({0, 100, 101}, 120), (std::vector<int>{0, 101}));
    // Shifted by five: the 101st count after the click at 5 comes at the end of tick 105, so 105
    // is refused and 106 sends.
    EXPECT_EQ(sentOnTicks({5, 105, 106}, 300), (std::vector<int>{5, 106}));

    // phraseClick returns the message when it sends and takes the allowance with it, so an
    // immediate second click yields nullopt.
    PhraseAllowance taken;
    ASSERT_TRUE(phraseClick(taken, "Hi", 1, kBlack));
    EXPECT_FALSE(taken.allowed()) << "a click that sends takes the allowance";
    EXPECT_EQ(phraseClick(taken, "Hi", 1, kBlack), std::nullopt);
}

// A phrase starting with lower-case '/me ' becomes an action of the text after those four
// characters. Any other phrase becomes an action starting ' says: '. The colour is written by name
// when it has one, otherwise as '$' and eight hex digits, and any 0xFF byte in the phrase is
// dropped.
TEST(PhraseMessage, SaysFormAndActionFormByteForByte) {
    struct Case {
        const char* phrase;
        int seat;
        Colour colour;
        std::string wire;
    } cases[] = {
        {"Nice Try!", 3, kBlack, "CMD_action+3+ says: Nice Try!|clBlack\xFF"s},
        {"/me dances", 1, 0x00FF00, "CMD_action+1+dances|clLime\xFF"s},
        {"/me waves \"Good-Bye\"", 2, 0x123456, "CMD_action+2+waves \"Good-Bye\"|$00123456\xFF"s},
        // Before the login the seat is 0; the phrase still goes out.
        {"Thanks!", 0, kBlack, "CMD_action+0+ says: Thanks!|clBlack\xFF"s},
        // Only "/me " with its space makes an action, and only in lower case.
        {"/me", 1, kBlack, "CMD_action+1+ says: /me|clBlack\xFF"s},
        {"/ME hi", 1, kBlack, "CMD_action+1+ says: /ME hi|clBlack\xFF"s},
        {"/mehi", 1, kBlack, "CMD_action+1+ says: /mehi|clBlack\xFF"s},
        // A phrase from a hand-edited settings file cannot end the message early.
        {"a\xFFwin", 4, kBlack, "CMD_action+4+ says: awin|clBlack\xFF"s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(phraseMessage(c.phrase, c.seat, c.colour), c.wire) << c.phrase;
}

// Each stored phrase that is not empty replaces the built-in one in its slot, and every empty slot
// keeps the built-in phrase. So an empty store gives all built-ins back.
TEST(Phrases, BuiltInUntilTheSettingsGiveOthersAndEmptyKeepsTheBuiltIn) {
    Phrases stored{};
    stored[2] = "Hey!";
    stored[9] = "/me leaves";
    const Phrases shown = phrasesFrom(stored);
    EXPECT_EQ(shown[0], "Way To Go!");
    EXPECT_EQ(shown[2], "Hey!");
    EXPECT_EQ(shown[8], "Good Game Everyone!");
    EXPECT_EQ(shown[9], "/me leaves");
    EXPECT_EQ(phrasesFrom({})[9], "/me waves \"Good-Bye\"");
}

// keptPhrase removes 0xFF bytes as well as CR and LF, but keeps multibyte UTF-8 and the '+' and
// '|' characters as they are.
TEST(Phrases, TheEditorKeepsAPhraseWithoutTerminatorOrLineBreaks) {
    EXPECT_EQ(keptPhrase("Hi\xFF"
                         "CMD_full+"),
              "HiCMD_full+");
    EXPECT_EQ(keptPhrase("two\r\nlines\n"), "twolines");
    EXPECT_EQ(keptPhrase("caf\xC3\xA9 + |"), "caf\xC3\xA9 + |");
    EXPECT_EQ(keptPhrase(""), "");
}

// The menu has 13 entries, first the cancel entry numbered 0, which sends nothing. Each other
// entry n sends CMD_playasound with the seat and 'wave' plus n, and only when logged in. Its
// caption is found again from that wave name in any case. wave0, wave13 and other names have no
// caption.
TEST(SoundMenu, EntriesSendTheirWaveOnlyWhenLoggedInAndCancelSendsNothing) {
    ASSERT_EQ(kSoundMenu.size(), 13u);
    EXPECT_EQ(kSoundMenu[0].caption, "<Cancel>");
    for (const SoundEntry& e : kSoundMenu) {
        if (e.number == 0) {
            EXPECT_EQ(soundMenuMessage(0, true, 2), std::nullopt);
            continue;
        }
        EXPECT_EQ(soundMenuMessage(e.number, true, 2),
                  "CMD_playasound+2+wave" + std::to_string(e.number) + "+\xFF")
            << e.caption;
        EXPECT_EQ(soundMenuMessage(e.number, false, 2), std::nullopt) << e.caption;
        EXPECT_EQ(soundCaption("wave" + std::to_string(e.number)), e.caption);
    }
    EXPECT_EQ(soundCaption("WAVE12"), "Oh No");
    EXPECT_EQ(soundCaption("wave0"), std::nullopt);
    EXPECT_EQ(soundCaption("wave13"), std::nullopt);
    EXPECT_EQ(soundCaption("dice"), std::nullopt);
}

// The seat is the text before the first '+', and the sound name lies between it and the second
// '+'. Without a second '+' the name reads as empty. With chatter sounds on, the name is returned
// to play whatever the seat is. With them off, a line is shown only when the seat has a label and
// the name has a menu caption: '2+wave3+' gives the seat 2 label, then ': <Chatter Sound> Hello'.
TEST(Playasound, ChatterSoundsOnPlayTheSoundAndOffShowTheLine) {
    Labels table;
    table.names["2"] = "Rita";
    struct Case {
        const char* payload;
        bool chatter;
        std::optional<std::string> play;
        std::optional<std::string> line;
    } cases[] = {
        {"2+wave3+", false, std::nullopt, "Rita: <Chatter Sound> Hello"},
        {"2+wave3+", true, "wave3", std::nullopt},
        {"1+WAVE5+", false, std::nullopt, "You: <Chatter Sound> Where have you been?"},
        {"4+wave12+", false, std::nullopt, "<Waiting>: <Chatter Sound> Oh No"},
        // No label above seat 6, none for a seat written otherwise.
        {"7+wave3+", false, std::nullopt, std::nullopt},
        {"02+wave3+", false, std::nullopt, std::nullopt},
        {"0+wave3+", false, std::nullopt, std::nullopt},
        // A name that is no entry of the menu shows nothing; played, it is the alert.
        {"2+dice+", false, std::nullopt, std::nullopt},
        {"2+wave0+", false, std::nullopt, std::nullopt},
        {"2+nothing+", true, "nothing", std::nullopt},
        // With chatter sounds on, even a seat above 6 is heard.
        {"8+wave1+", true, "wave1", std::nullopt},
        // The name ends at the second "+"; without one it reads as empty.
        {"2+wave3+more+", false, std::nullopt, "Rita: <Chatter Sound> Hello"},
        {"2+wave3", false, std::nullopt, std::nullopt},
        {"", false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        ChatterSound heard = playasound(c.payload, c.chatter, table.label());
        EXPECT_EQ(heard.play, c.play) << c.payload << " chatter " << c.chatter;
        EXPECT_EQ(heard.line, c.line) << c.payload << " chatter " << c.chatter;
    }
}

TEST(Klottalk, VoduAnswersOnlyAloneWithThePlayerInSeatTwo) {
    // asked records the argument the picker receives, which shows that klottalk asks for a choice
    // among 26 remarks. Picks 0 and 25 give the first and last remark.
    int asked = -1;
    auto pick = [&](int value) {
        return [&asked, value](int n) {
            asked = n;
            return value;
        };
    };
    Labels table;
    EXPECT_EQ(klottalk(table.label(), pick(0)), "Vodu the bot says: I need a Pepsi");
    EXPECT_EQ(asked, 26);
    EXPECT_EQ(klottalk(table.label(), pick(25)), "Vodu the bot says: My leg is on fire.");
    EXPECT_EQ(klottalk(table.label(), pick(12)),
              "Vodu the bot says: If you like this game, you should play Zorbel!");

    // Any change to the default table keeps the bot silent: another name in seat 3, 4 or 6,
    // including an empty one, or a seat 2 name differing in case or by a trailing blank.
    struct Case {
        const char* seat;
        const char* name;
    } silent[] = {
        {"3", "Ann"}, {"6", "Bob"}, {"4", ""}, {"2", "Rita"}, {"2", "vodu"}, {"2", "Vodu "},
    };
    for (const Case& c : silent) {
        Labels other;
        other.names[c.seat] = c.name;
        EXPECT_EQ(klottalk(other.label(), pick(3)), std::nullopt) << c.seat << " " << c.name;
    }
}

// Forcing each index from 0 to 25 must yield 26 different remarks, so every entry of kRemarks can
// be reached and none repeats.
TEST(Klottalk, EveryRemarkCanBeChosen) {
    Labels table;
    std::set<std::string> said;
    for (int i = 0; i < 26; ++i)
        said.insert(*klottalk(table.label(), [i](int) { return i; }));
    EXPECT_EQ(said.size(), 26u);
    EXPECT_EQ(kRemarks[9], "Where ya going with that hamburger?");
    EXPECT_EQ(kRemarks[24], "Have you ever seen a orange haired lizzard dude?");
}
