// The announcement of a table as strings, read back as any machine may send them; the
// list of tables a lobby shows; the status question; the pacing of updates.

#include "discovery/status_query.h"
#include "discovery/table_list.h"
#include "discovery/table_record.h"
#include "discovery/update_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellamy::discovery {
namespace {

using Strings = std::vector<std::string>;

// Each status is announced and read back; every field must survive the round trip. The cases cover
// all zeros, the largest counts (6 seated, 3 spectators) and both flags.
TEST(TableRecord, WhatATableAnnouncesIsReadBackAsItWas) {
    const TableStatus cases[] = {
        {"1.0.2", 0, 0, false, 0, false},
        {"1.0.2", 1, 0, false, 5, false},
        {"1.0.2", 6, 3, true, 10, true},
        {"1.0.2", 3, 1, true, 3, false},
    };
    for (const TableStatus& status : cases) {
        const AnnouncedStatus read = announced(status);
        EXPECT_EQ(read.version, status.version);
        EXPECT_EQ(read.seated, status.seated);
        EXPECT_EQ(read.spectators, status.spectators);
        EXPECT_EQ(read.gameOn, status.gameOn);
        // Zero marks comes back unknown, because the reader refuses marks=0 as out of range (see
        // the next test).
        EXPECT_EQ(read.marks, status.marks ? std::optional<int>(status.marks) : std::nullopt);
        EXPECT_EQ(read.full, status.full);
    }
    // txtvers=1 leads, then the fields in a fixed order, with gameOn true written as game=on and
    // full false as full=no.
    EXPECT_EQ(txtStrings({"1.0.2", 2, 1, true, 7, false}),
              (Strings{"txtvers=1", "version=1.0.2", "seated=2", "spectators=1", "game=on",
                       "marks=7", "full=no"}));
}

TEST(TableRecord, HostileStringsLeaveTheirFieldsUnknown) {
    struct Case {
        const char* name;
        Strings strings;
        // AnnouncedStatus is compared whole, so {} means an empty version and every other field
        // unknown. Fields go version, seated, spectators, gameOn, marks, full.
        AnnouncedStatus expected;
    };
    const std::string longValue(200, '7');
    // From these cases, seated must be 0 to 6, spectators 0 to 3 and marks 1 to 99. A sign, blank,
    // leading zero, hex form or trailing letter spoils a number. Only the first string for a key
    // is read, so seated=x hides the later seated=3. Keys and the words on, yes, no match in any
    // letter case. With 6 seated and 3 spectators, full is true even against full=no.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"numbers out of range", {"seated=7", "spectators=4", "marks=0", "marks=100"}, {}},
        {"negative and signed", {"seated=-1", "spectators=+1", "marks= 5"}, {}},
        {"not numbers", {"seated=two", "spectators=0x1", "marks=5a"}, {}},
        {"a long number", {"seated=0000000000000001", "marks=" + longValue}, {}},
        {"the first of a repeated key counts, spoiled or not",
         {"seated=x", "seated=3", "SPECTATORS=2", "spectators=0"},
         {"", std::nullopt, 2, std::nullopt, std::nullopt, std::nullopt}},
        {"words other than the two", {"game=yes", "full=true"}, {}},
        {"keys in any letter case",
         {"Game=ON", "Full=Yes"},
         {"", std::nullopt, std::nullopt, true, std::nullopt, true}},
        {"a version with controls or blanks", {"version=1.0\n2"}, {}},
        {"a long version", {"version=" + std::string(40, '1')}, {}},
        {"no key", {"=3", "seated"}, {}},
        {"every seat and place taken means full",
         {"seated=6", "spectators=3", "full=no"},
         {"", 6, 3, std::nullopt, std::nullopt, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readTxtStrings(c.strings), c.expected);
    }
}

TEST(TableRecord, OnlyAFewShortStringsAreLookedAt) {
    // Among 10000 strings of 65 bytes the reader stops before the seated at the end, while a
    // seated at the front is found despite 10000 strings after it.
    Strings flood(10000, "junk=" + std::string(60, 'x'));
    flood.push_back("seated=4");
    EXPECT_EQ(readTxtStrings(flood).seated, std::nullopt);
    Strings early{"seated=4"};
    early.insert(early.end(), 10000, "junk=1");
    EXPECT_EQ(readTxtStrings(early).seated, 4);
    // At kTxtStringBytes + 8 bytes this string is over the limit, so its seated is not read.
    EXPECT_EQ(readTxtStrings({"seated=1" + std::string(kTxtStringBytes, ' ')}).seated,
              std::nullopt);
}

TEST(TableRecord, InstanceNamesNameThePlayerAndTheMachineInOneLabel) {
    // The machine's name is cut to its first label, gamebox.lan giving gamebox. An empty player or
    // machine drops the " at " joiner. Line breaks and tabs become spaces.
    EXPECT_EQ(instanceName("Ann", "gamebox.lan"), "Ann at gamebox");
    EXPECT_EQ(instanceName("Ann", ""), "Ann");
    EXPECT_EQ(instanceName("", "gamebox"), "gamebox");
    EXPECT_EQ(instanceName("Ann\nBob", "box\t1"), "Ann Bob at box 1");
    // A long name is cut, the machine's name stays, and the cut is at a character.
    const std::string greek = "Αλεξάνδρα Παπαδοπούλου-Καραγιαννοπούλου";
    const std::string name = instanceName(greek, "gamebox");
    EXPECT_LE(name.size(), kInstanceNameBytes);
    // " at gamebox" is 11 bytes. It is kept whole, and the player's part is what gets cut.
    EXPECT_EQ(name.substr(name.size() - 11), " at gamebox");
    // shownText replaces broken UTF-8 (see the next test), so getting the name back unchanged
    // shows the cut left no partial character.
    EXPECT_EQ(shownText(name, 1000), name) << "cut inside a character";
    // A machine with a very long name still gives one label.
    EXPECT_LE(instanceName("Ann", std::string(100, 'm')).size(), kInstanceNameBytes);
}

TEST(TableRecord, TextFromTheNetworkIsCutCleanAndCannotMoveOrHideText) {
    struct Case {
        const char* name;
        std::string raw;
        std::size_t max;
        std::string shown;
    };
    // max counts bytes. Each control, DEL, separator or direction mark becomes one space; the
    // direction case keeps its trailing space. Each bad byte becomes a three-byte replacement
    // sequence, so the five bytes of overlong and surrogate forms give five. In "cut at a
    // character", the third byte would split a two-byte character, so it is dropped and two bytes
    // are returned.
    const Case cases[] = {
        {"plain", "Ann at box", 63, "Ann at box"},
        {"markup stays text", "<b>Ann</b>", 63, "<b>Ann</b>"},
        {"line breaks and controls", "A\r\nB\x1b[2J", 63, "A  B [2J"},
        {"DEL and C1 controls",
         "A\x7f"
         "B\xc2\x85"
         "C",
         63, "A B C"},
        {"line and paragraph separators",
         "A\xe2\x80\xa8"
         "B\xe2\x80\xa9"
         "C",
         63, "A B C"},
        {"direction overrides and isolates",
         "A\xe2\x80\xae"
         "B\xe2\x81\xa6"
         "C\xe2\x80\x8f",
         63, "A B C "},
        {"broken UTF-8",
         "A\xff"
         "B\xc3",
         63,
         "A\xef\xbf\xbd"
         "B\xef\xbf\xbd"},
        {"overlong and surrogate forms", "\xc0\xaf\xed\xa0\x80", 63,
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"cut at a character", "ab\xc3\xa9", 3, "ab"},
        {"long", std::string(100000, 'x'), 5, "xxxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownText(c.raw, c.max), c.shown);
    }
}

// The interface defaults to 2, so a test can give the same name on interface 3 as a second
// sighting.
ServiceKey key(const std::string& name, int interface = 2) {
    return {interface, 0, name, "local"};
}

TEST(TableList, TablesAreListedOnceResolvedOnceEachAndGoWhenTheyGo) {
    TableList list;
    // appeared reports whether the name is now tracked. rows lists only resolved tables.
    EXPECT_TRUE(list.appeared(key("Ann at alba")));
    EXPECT_TRUE(list.rows().empty()) << "not resolved yet";
    EXPECT_TRUE(list.resolved(key("Ann at alba"), "10.0.0.1", 7772, {"seated=1"}));
    EXPECT_FALSE(list.resolved(key("Ann at alba"), "10.0.0.1", 7772, {"seated=1"}))
        << "the same again is no change";
    // The same table on a second interface is one row.
    list.appeared(key("Ann at alba", 3));
    list.resolved(key("Ann at alba", 3), "10.0.1.1", 7772, {"seated=1"});
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0].host, "10.0.0.1");
    EXPECT_TRUE(list.vanished(key("Ann at alba")));
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0].host, "10.0.1.1");
    EXPECT_TRUE(list.vanished(key("Ann at alba", 3)));
    EXPECT_TRUE(list.rows().empty());
    EXPECT_FALSE(list.vanished(key("Ann at alba")));
    // A name that never appeared cannot be resolved into a row.
    EXPECT_FALSE(list.resolved(key("Bob at brent"), "10.0.0.2", 7772, {}));
    // A table on port 0 cannot be joined: it is not listed.
    list.appeared(key("Zero"));
    EXPECT_FALSE(list.resolved(key("Zero"), "10.0.0.3", 0, {"seated=1"}));
    EXPECT_TRUE(list.rows().empty());
}

TEST(TableList, NewerTxtStringsOutrankAnOlderResolution) {
    TableList list;
    list.appeared(key("Ann"));
    // Strings that come before resolution return false, because no row shows yet. They are still
    // kept: the resolution just below shows seated 2 from them, not its own seated=1.
    EXPECT_FALSE(list.txt(key("Ann"), {"seated=2"})) << "not shown before it is resolved";
    EXPECT_TRUE(list.resolved(key("Ann"), "10.0.0.1", 7772, {"seated=1"}));
    EXPECT_EQ(list.rows()[0].status.seated, 2);
    EXPECT_TRUE(list.txt(key("Ann"), {"seated=3"}));
    // Strings from a later resolution do not replace those from txt, so seated stays 3 and no
    // change is reported.
    EXPECT_FALSE(list.resolved(key("Ann"), "10.0.0.1", 7772, {"seated=2"}));
    EXPECT_EQ(list.rows()[0].status.seated, 3);
}

TEST(TableList, AFloodOfAnnouncementsIsBounded) {
    // At most 8 names are tracked. Every announcement beyond that is counted in ignored and gets
    // no row.
    TableList list(8);
    for (int i = 0; i < 10000; ++i) {
        const ServiceKey k = key("flood " + std::to_string(i));
        if (list.appeared(k))
            list.resolved(k, "10.0.0." + std::to_string(i % 250), 7772, {"seated=1"});
    }
    EXPECT_EQ(list.tracked(), 8u);
    EXPECT_EQ(list.rows().size(), 8u);
    EXPECT_EQ(list.ignored(), 10000u - 8u);
    // A name longer than any DNS name is not even tracked.
    EXPECT_FALSE(list.appeared(key(std::string(300, 'x'))));
    // When one goes, the next announcement takes its place.
    EXPECT_TRUE(list.vanished(key("flood 3")));
    EXPECT_TRUE(list.appeared(key("late")));
    // Names and addresses are cut for the screen.
    TableList one;
    // A 250-byte name and a 1000-byte host are cut to kInstanceNameBytes and kHostTextBytes. Port
    // 1 is enough to be listed.
    one.appeared(key(std::string(250, 'n')));
    one.resolved(key(std::string(250, 'n')), std::string(1000, 'h'), 1, {});
    EXPECT_EQ(one.rows()[0].name.size(), kInstanceNameBytes);
    EXPECT_EQ(one.rows()[0].host.size(), kHostTextBytes);
}

TableRow row(const std::string& name, std::optional<int> seated, std::optional<int> spectators = 0,
             TableRow::Reach reach = TableRow::Reach::Reachable) {
    // The row is reachable and resolved, with no game on. full and marks keep TableRow's defaults.
    TableRow r;
    r.name = name;
    r.host = "10.0.0.1";
    r.port = 7772;
    r.status.seated = seated;
    r.status.spectators = spectators;
    r.status.gameOn = false;
    r.reach = reach;
    return r;
}

TEST(TableList, RowsAreSortedByOpenSeatsThenUnknownThenUnreachable) {
    // Open seats decide the order: empty (6 open), then Abe and Bea (4 each, tied and ordered by
    // name), busy (1), full (0). After them come unknown counts, and unreachable rows come last
    // whatever their counts.
    std::vector<TableRow> rows{
        row("gone", 1, 0, TableRow::Reach::Unreachable),
        row("unknown", std::nullopt),
        row("full", 6, 3),
        row("busy", 5),
        row("empty", 0),
        row("Bea", 2),
        row("Abe", 2),
    };
    rows[2].status.full = true;
    sortRows(rows);
    std::vector<std::string> order;
    for (const TableRow& r : rows)
        order.push_back(r.name);
    EXPECT_EQ(order,
              (std::vector<std::string>{"empty", "Abe", "Bea", "busy", "full", "unknown", "gone"}));
}

TEST(TableList, JoinWhereASeatIsOpenAndWatchWhereOnlyPlacesAre) {
    struct Case {
        const char* name;
        TableRow row;
        bool join;
        bool watch;
        std::string seated, spectators, game;
    };
    TableRow full = row("t", 6, 3);
    full.status.full = true;
    TableRow playing = row("t", 3, 1);
    playing.status.gameOn = true;
    playing.status.marks = 7;
    // Joining is allowed with an open seat or unknown counts, even when unreachable. Watching is
    // allowed only when all 6 seats are taken but spectator places remain; a full table allows
    // neither. An unknown count shows "?". The game column adds ", full", and it shows reach in
    // place of the game state when a table is unreachable or not yet asked.
    const Case cases[] = {
        {"an open seat", row("t", 2), true, false, "2 of 6", "0 of 3", "waiting"},
        {"a game on", playing, true, false, "3 of 6", "1 of 3", "game on"},
        {"seats taken, places left", row("t", 6, 1), false, true, "6 of 6", "1 of 3", "waiting"},
        {"full", full, false, false, "6 of 6", "3 of 3", "waiting, full"},
        {"counts unknown", row("t", std::nullopt, std::nullopt), true, false, "?", "?", "waiting"},
        {"not answering", row("t", std::nullopt, std::nullopt, TableRow::Reach::Unreachable), true,
         false, "?", "?", "unreachable"},
        {"not asked yet", row("t", std::nullopt, std::nullopt, TableRow::Reach::Unknown), true,
         false, "?", "?", "checking..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canJoin(c.row), c.join);
        EXPECT_EQ(canWatch(c.row), c.watch);
        EXPECT_EQ(seatedColumn(c.row), c.seated);
        EXPECT_EQ(spectatorsColumn(c.row), c.spectators);
        EXPECT_EQ(gameColumn(c.row), c.game);
    }
    EXPECT_EQ(marksColumn(playing), "7");
    // The marks column is empty when marks is unset.
    EXPECT_EQ(marksColumn(row("t", 1)), "");
    EXPECT_EQ(addressColumn(row("t", 1)), "10.0.0.1:7772");
}

TEST(StatusQuery, AnAnswerIsNeverLargerThanTheQuestionAndReadsBack) {
    const std::string question = statusQuery();
    EXPECT_EQ(question.size(), kQueryBytes);
    EXPECT_TRUE(isStatusQuery(question));
    // The question is recognised only at exactly kQueryBytes with its own content: one byte short,
    // one extra byte or the right length of other bytes is refused.
    EXPECT_FALSE(isStatusQuery(question.substr(0, kQueryBytes - 1)));
    EXPECT_FALSE(isStatusQuery(question + "x"));
    EXPECT_FALSE(isStatusQuery(std::string(kQueryBytes, 'x')));

    const TableStatus big{"1.0.2", 6, 3, true, 99, true};
    // Even a 500-byte name and the largest counts fit within kQueryBytes.
    const std::string longest = statusAnswer(std::string(500, 'N'), big);
    EXPECT_LE(longest.size(), kQueryBytes);
    const std::string answer = statusAnswer("Dora at alba\n<i>", {"1.0.2", 2, 1, false, 5, false});
    const std::optional<StatusAnswer> read = readStatusAnswer(answer);
    ASSERT_TRUE(read);
    // The name is cleaned for display: the line break becomes a space and the markup is left as
    // text.
    EXPECT_EQ(read->name, "Dora at alba <i>");
    EXPECT_EQ(read->status, announced({"1.0.2", 2, 1, false, 5, false}));
}

TEST(StatusQuery, AnythingButAnAnswerIsRefused) {
    EXPECT_FALSE(readStatusAnswer(""));
    EXPECT_FALSE(readStatusAnswer(statusQuery()));
    // A head followed by kQueryBytes of filler is longer than any answer can be, and it is
    // refused.
    EXPECT_FALSE(readStatusAnswer(std::string(kAnswerHead) + std::string(kQueryBytes, 'x')));
    const std::optional<StatusAnswer> odd =
        readStatusAnswer(std::string(kAnswerHead) + "name=A\nname=B\nseated=9\nseated=1\n\n\n");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->name, "A");
    EXPECT_EQ(odd->status.seated, std::nullopt);
}

TEST(StatusQuery, AnswersArePacedByATokenBucket) {
    // By the numbers below, 20 answers can go at once and then one every 50 ms, which refills 20
    // per second.
    AnswerAllowance allowance(20, 20);
    int given = 0;
    for (int i = 0; i < 1000; ++i)
        given += allowance.take(0);
    EXPECT_EQ(given, 20);
    EXPECT_FALSE(allowance.take(10));
    // Ten ms after the burst, nothing has refilled yet; at 50 ms one answer has.
    EXPECT_TRUE(allowance.take(50)) << "one answer every 50 ms";
    EXPECT_FALSE(allowance.take(60));
    // A clock that goes back gives nothing away.
    EXPECT_FALSE(allowance.take(-100000));
    given = 0;
    for (int t = 1000; t < 11000; t += 10)
        given += allowance.take(t);
    // Over the 10 s from 1000 to 11000, at most a full bucket of 20 plus 10 s times 20 per second
    // can be given.
    EXPECT_LE(given, 20 + 200);
}

TEST(UpdatePacer, TheFirstChangeGoesAtOnceTheNextWaitForTheInterval) {
    UpdatePacer pacer(1000);
    EXPECT_EQ(pacer.delay(5000), 0);
    pacer.sent(5000);
    // After a send at 5000, the delay is whatever is left of the 1000 ms interval: 600 at 5400,
    // and 0 from 6000 on.
    EXPECT_EQ(pacer.delay(5000), 1000);
    EXPECT_EQ(pacer.delay(5400), 600);
    EXPECT_EQ(pacer.delay(6000), 0);
    EXPECT_EQ(pacer.delay(9000), 0);
    pacer.reset();
    // reset forgets the last send, so even 1 ms after it the next change goes at once.
    EXPECT_EQ(pacer.delay(5001), 0);
}

} // namespace
} // namespace pellamy::discovery
