#include "client/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

using namespace pellamy::client;
using pellamy::platform::ProfileText;

TEST(Settings, AnEmptyFileGivesTheDefaults) {
    Settings s;
    ProfileText ini;
    const SettingsValues& v = s.load(ini);
    EXPECT_EQ(v.bounds, (Bounds{3, 3, 716, 555}));
    EXPECT_EQ(v.textsize, 8);
    EXPECT_EQ(v.textcolor, 0u);
    EXPECT_EQ(v.actioncolor, 0u);
    EXPECT_EQ(v.playtoscore, 5);
    EXPECT_TRUE(v.playsounds);
    EXPECT_TRUE(v.chattersounds);
    EXPECT_FALSE(v.expertbot);
    for (const auto& p : v.phrases)
        EXPECT_EQ(p, "");
    EXPECT_TRUE(s.loaded());
}

TEST(Settings, StoredValuesAreReadWhateverTheLetterCaseOfTheNames) {
    Settings s;
    ProfileText ini("[pellamy]\nTOP=40\nleft=50\nWidth=800\nheight=600\ntextsize=11\n"
                    "TextColor=clred\nActioncolor=$000080FF\nPhrase3=Hi all\n"
                    "Playtoscore=7\nPlaysounds=FALSE\nChatterSounds=false\nEXPERTBOT=true\n");
    const SettingsValues& v = s.load(ini);
    EXPECT_EQ(v.bounds, (Bounds{50, 40, 800, 600}));
    EXPECT_EQ(v.textsize, 11);
    EXPECT_EQ(v.textcolor, 0x0000FFu);
    EXPECT_EQ(v.actioncolor, 0x000080FFu);
    EXPECT_EQ(v.phrases[2], "Hi all");
    EXPECT_EQ(v.playtoscore, 7);
    EXPECT_TRUE(v.playsounds) << "only the exact text false clears the mark";
    EXPECT_FALSE(v.chattersounds);
    EXPECT_TRUE(v.expertbot);
}

TEST(Settings, BadValuesFallBackSafely) {
    Settings s;
    s.values().playtoscore = 9;
    ProfileText ini("[Pellamy]\nTop=x\nTextcolor=purple\nPlaytoscore=many\nExpertbot=yes\n");
    const SettingsValues& v = s.load(ini);
    EXPECT_EQ(v.bounds.top, 3);
    EXPECT_EQ(v.textcolor, 0u);
    EXPECT_EQ(v.playtoscore, 9) << "an invalid number leaves the marks selector alone";
    EXPECT_FALSE(v.expertbot) << "only the text true chooses the expert";
}

// A settings file is the player's, or anybody's who could write to it: every number in it
// is taken within its range, and a phrase no longer than the host relays, so a hand-made
// file costs no memory and ends no game.
TEST(Settings, EveryNumberIsTakenWithinItsRangeAndAPhraseAtTheRelayedLength) {
    struct Entry {
        const char* line;
        std::function<int(const SettingsValues&)> read;
        int expected;
    } cases[] = {
        {"Width=2000000000", [](const SettingsValues& v) { return v.bounds.width; }, kMostPixels},
        {"Height=99999999", [](const SettingsValues& v) { return v.bounds.height; }, kMostPixels},
        {"Width=-50", [](const SettingsValues& v) { return v.bounds.width; }, 0},
        {"Top=-2147483648", [](const SettingsValues& v) { return v.bounds.top; }, -kMostPixels},
        {"Left=2147483647", [](const SettingsValues& v) { return v.bounds.left; }, kMostPixels},
        {"Left=99999999999999", [](const SettingsValues& v) { return v.bounds.left; }, 3},
        {"Textsize=2000000000", [](const SettingsValues& v) { return v.textsize; },
         kLargestTextSize},
        {"Textsize=0", [](const SettingsValues& v) { return v.textsize; }, kSmallestTextSize},
        {"Textsize=-8", [](const SettingsValues& v) { return v.textsize; }, kSmallestTextSize},
        {"Textsize=11", [](const SettingsValues& v) { return v.textsize; }, 11},
    };
    for (const Entry& c : cases) {
        Settings s;
        ProfileText ini(std::string("[Pellamy]\n") + c.line + "\n");
        EXPECT_EQ(c.read(s.load(ini)), c.expected) << c.line;
    }

    std::string umlauts; // 3000 two-byte letters, cut inside none of them
    for (int i = 0; i < 3000; ++i)
        umlauts += "\xc3\xa4";
    Settings s;
    ProfileText ini("[Pellamy]\nPhrase1=" + std::string(100 * 1024, 'x') + "\nPhrase2=" + umlauts +
                    "\nPhrase3=Mine\n");
    const SettingsValues& v = s.load(ini);
    EXPECT_EQ(v.phrases[0], std::string(4096, 'x'));
    EXPECT_EQ(v.phrases[1], umlauts.substr(0, 4096));
    EXPECT_EQ(v.phrases[2], "Mine");
}

// A stored placement goes on the screen's free area: never larger than it, and always with
// the start of the title bar on it, where the mouse can take it.
TEST(Placement, AStoredPlacementIsKeptOnTheScreen) {
    const Bounds area{0, 30, 1024, 738}; // a panel at the top
    struct Case {
        Bounds stored;
        Bounds kept;
    } cases[] = {
        {{3, 33, 716, 555}, {3, 33, 716, 555}},
        {{0, 30, 1024, 738}, {0, 30, 1024, 738}},
        {{3, 3, 2000000000, 2000000000}, {3, 30, 1024, 738}},
        {{-5000, -5000, 716, 555}, {-616, 30, 716, 555}},
        {{5000, 5000, 716, 555}, {924, 744, 716, 555}},
        {{-600, 100, 716, 555}, {-600, 100, 716, 555}}, // partly off the left, reachable
        {{100, 100, 40, 40}, {100, 100, 40, 40}},
        {{5000, 100, 40, 40}, {984, 100, 40, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keptOnScreen(c.stored, area), c.kept)
            << c.stored.left << "," << c.stored.top << " " << c.stored.width << "x"
            << c.stored.height;
    // A second screen to the left of the first.
    EXPECT_EQ(keptOnScreen({-3000, 100, 716, 555}, {-1280, 0, 1280, 1024}),
              (Bounds{-1280 - 716 + 100, 100, 716, 555}));
}

TEST(Settings, TheSaveWritesEveryEntryInItsOrder) {
    Settings s;
    ProfileText ini("[Other]\nk=v\n[Pellamy]\nPhrase1=Mine\n");
    s.load(ini);
    s.values().textsize = 12;
    s.values().textcolor = 0x000080FF;
    s.values().bounds = {10, 20, 720, 560};
    s.values().playsounds = false;
    s.values().expertbot = true;
    s.save(ini);
    EXPECT_EQ(ini.text(), "[Other]\nk=v\n[Pellamy]\nPhrase1=Mine\nTextsize=12\n"
                          "Textcolor=$000080FF\nActioncolor=clBlack\nTop=20\nLeft=10\n"
                          "Width=720\nHeight=560\nPlaytoscore=5\nPlaysounds=false\n"
                          "ChatterSounds=true\nExpertbot=true\n");
}

TEST(Settings, ASaveBeforeTheLoadKeepsWhatTheFileHeld) {
    const std::string stored = "[Pellamy]\nTextsize=14\nTextcolor=clRed\nTop=40\nLeft=50\n"
                               "Width=800\nHeight=600\nPlaysounds=true\n";
    Settings s;
    ProfileText ini(stored);
    s.values().playsounds = false;
    s.changed(SettingKey::Playsounds);
    s.values().expertbot = true;
    s.changed(SettingKey::Expertbot);
    s.save(ini);

    Settings later;
    const SettingsValues& v = later.load(ini);
    EXPECT_EQ(v.textsize, 14);
    EXPECT_EQ(v.textcolor, 0x0000FFu);
    EXPECT_EQ(v.bounds, (Bounds{50, 40, 800, 600}));
    EXPECT_FALSE(v.playsounds);
    EXPECT_TRUE(v.expertbot);
}

TEST(Placement, SavedOnlyWhenMovedAndShrunkWhenLargerThanTheWorkArea) {
    const Bounds remembered{3, 3, 716, 555};
    struct Case {
        Bounds window;
        int workWidth, workHeight;
        std::optional<Bounds> saved;
    } cases[] = {
        {{3, 3, 716, 555}, 1024, 768, std::nullopt},
        {{4, 3, 716, 555}, 1024, 768, Bounds{4, 3, 716, 555}},
        {{3, 3, 1100, 555}, 1024, 768, Bounds{3, 3, 1085, 555}},
        {{3, 3, 716, 800}, 1024, 768, Bounds{3, 3, 716, 785}},
        {{3, 3, 2000, 2000}, 1024, 768, Bounds{3, 3, 1985, 1985}},
        {{3, 3, 1024, 768}, 1024, 768, Bounds{3, 3, 1024, 768}},
    };
    for (const auto& c : cases) {
        auto saved = placementToSave(c.window, remembered, c.workWidth, c.workHeight);
        EXPECT_EQ(saved.has_value(), c.saved.has_value());
        if (saved && c.saved) {
            EXPECT_EQ(*saved, *c.saved);
        }
    }
}

TEST(Launch, TheCommandLineChoosesTheMode) {
    using Mode = LaunchPlan::Mode;
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        const char* name;
        const char* address;
        const char* port = "";
    } cases[] = {
        {{}, Mode::Solo, "Rosalind", "127.0.0.1"},
        {{"Ann"}, Mode::Idle, "Ann", ""},
        {{"Ann", "10.0.0.5"}, Mode::Idle, "Ann", "10.0.0.5"},
        {{"Ann", "10.0.0.5", "true"}, Mode::Host, "Ann", "10.0.0.5"},
        {{"Ann", "10.0.0.5", "True"}, Mode::Join, "Ann", "10.0.0.5"},
        {{"Ann", "10.0.0.5", "false", "extra"}, Mode::Join, "Ann", "10.0.0.5"},
        {{"Ann", "10.0.0.5", "true", "extra"}, Mode::Host, "Ann", "10.0.0.5"},
        // A table on another port, by address or invitation link.
        {{"Ann", "10.0.0.5:7790", "join"}, Mode::Join, "Ann", "10.0.0.5", "7790"},
        {{"Ann", "pellamy://box.lan:7790/", "join"}, Mode::Join, "Ann", "box.lan", "7790"},
        {{"Ann", "10.0.0.5:7772", "join"}, Mode::Join, "Ann", "10.0.0.5"},
        // Not an address: kept as typed for the report that says why (never looked up).
        {{"Ann", "no such:host", "join"}, Mode::Join, "Ann", "no such:host"},
    };
    for (const auto& c : cases) {
        LaunchPlan plan = processparams(c.args, "Rosalind");
        EXPECT_EQ(plan.mode, c.mode) << c.args.size();
        EXPECT_EQ(plan.myname, c.name);
        EXPECT_EQ(plan.address, c.address);
        EXPECT_EQ(plan.port, c.port) << c.address;
    }
}

// A solo table seats the player under his own name: the one he last played under, else
// his login name, fitted as a host keeps names; never the word "You", which turns every
// line the others read about him into "YOU'S TURN.".
TEST(Launch, ASoloStartSeatsThePlayerUnderHisOwnName) {
    struct Case {
        std::string remembered, login, seated;
    } cases[] = {
        {"Rosalind", "ros", "Rosalind"},
        {"", "ros", "ros"},
        {"  ", "ros", "ros"},
        {"Eve\nAnn", "ros", "Eve Ann"},
        {std::string(100, 'x'), "ros", std::string(64, 'x')},
        {"", "", "Player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered + "/" + c.login);
        const std::string name = soloPlayerName(c.remembered, c.login);
        EXPECT_EQ(name, c.seated);
        const LaunchPlan plan = processparams({}, name);
        EXPECT_EQ(plan.mode, LaunchPlan::Mode::Solo);
        EXPECT_EQ(plan.myname, c.seated);
    }
    EXPECT_EQ(processparams({}, "").myname, "Player");
}

// The name a client logs in with is the one the host keeps and sends back (64 bytes cut at
// a character boundary, nothing in it that starts a line), so it knows its own turn; an
// address that names no table says why and is not looked up.
TEST(Launch, TheNameIsTheOneTheHostKeepsAndABadAddressSaysWhy) {
    std::string umlauts; // 50 two-byte letters: 100 bytes, cut to 32 letters
    for (int i = 0; i < 50; ++i)
        umlauts += "\xc3\xa4";
    struct Case {
        std::string name;
        std::string address;
        std::string myname;
        const char* problemPart; // "" : none
    } cases[] = {
        {"Ann", "10.0.0.5", "Ann", ""},
        {std::string(100, 'x'), "box.lan", std::string(64, 'x'), ""},
        {umlauts, "box.lan", umlauts.substr(0, 64), ""},
        {"Eve\xe2\x80\xa9"
         "Ann chats: hi",
         "box.lan", "Eve Ann chats: hi", ""},
        {"Eve\nAnn\xff", "box.lan", "Eve Ann", ""},
        {"Ann", "0x7f.1", "Ann", "four numbers"},
        {"Ann", "127.1:7790", "Ann", "four numbers"},
        {"Ann", "no such:host", "Ann", "not an address"},
    };
    for (const Case& c : cases) {
        const LaunchPlan plan = processparams({c.name, c.address, "join"}, "Rosalind");
        EXPECT_EQ(plan.myname, c.myname) << c.name;
        if (*c.problemPart == '\0')
            EXPECT_EQ(plan.problem, "") << c.address;
        else
            EXPECT_NE(plan.problem.find(c.problemPart), std::string::npos)
                << c.address << ": " << plan.problem;
    }
}

TEST(Launch, AFailedConnectIsReportedWithAddressAndReason) {
    EXPECT_EQ(connectFailureLine("10.0.0.5", "Error #111 (ECONNREFUSED)"),
              "Could not connect to the host at 10.0.0.5: Connection refused. "
              "Error #111 (ECONNREFUSED)");
    EXPECT_EQ(connectFailureLine("h", "odd report"),
              "Could not connect to the host at h: odd report");
    EXPECT_EQ(connectFailureLine("box.invalid", "Host Lookup - Could Not Find Host Entry"),
              "Could not connect to the host at box.invalid: No computer of that name was "
              "found. Host Lookup - Could Not Find Host Entry");
    EXPECT_EQ(connectFailureReason("Host Lookup - Timed Out"),
              "The name lookup got no answer in time");
    EXPECT_EQ(connectFailureReason("odd report"), "");
}

// Only a port that is really taken is blamed on another program; any other failure is
// told as it is, so the player is not sent to look for a game that does not exist.
TEST(Launch, AFailedHostStartSaysWhyAndWhatToDo) {
    EXPECT_EQ(hostFailureLine("7772", EADDRINUSE),
              "Port 7772 is in use by another program, perhaps another Pellamy game; close it "
              "and start again, or join that table.");
    EXPECT_EQ(hostFailureLine("7772", EACCES),
              "Port 7772 could not be opened for a table (Permission denied); start again, or "
              "join a table hosted elsewhere.");
    EXPECT_EQ(hostFailureLine("7772", 0),
              "Port 7772 could not be opened for a table; start again, or join a table hosted "
              "elsewhere.");
}
