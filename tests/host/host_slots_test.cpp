// Seats, logins, catch-up, kicks, relays, and requests that are not the sender's to make.

#include "host_table.h"

#include "net/message.h"

#include <regex>

namespace pellamy::host::test {
namespace {

// The engine sends a new connection its slot number at once, before any login. `out.sent` holds
// each message without its `\xFF` terminator, which RecordedActions removes.
TEST_F(HostTable, FirstConnectionGetsSlotOneAndIsToldItsSlot) {
    EXPECT_EQ(connect(), 1);
    EXPECT_EQ(out.sent, (std::vector<std::pair<int, std::string>>{{1, "CMD_sendlogininfo+1"}}));
    EXPECT_TRUE(engine.player(1).connected);
    EXPECT_EQ(engine.slotcount(), 1);
}

TEST_F(HostTable, AFreedSlotIsReusedBeforeANewOneIsOpened) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    // Closing slot 2 frees it, but the count of slots already opened stays at 3.
    engine.connectionClosed(2);
    // The freed slot 2 is handed out again, and `slotcount` does not grow because of it.
    EXPECT_EQ(connect(), 2);
    EXPECT_EQ(engine.slotcount(), 3);
    // With slots 1 to 3 all taken, the next connection opens slot 4.
    EXPECT_EQ(connect(), 4);
}

TEST_F(HostTable, ANewcomerHearsOfItselfAndOfConnectedSlotsOnly) {
    seatPlayers({"Ann", "Bob", "Cyd", "Dee"});
    engine.connectionClosed(2);
    engine.connectionClosed(3);
    clear();
    // Slots 2 and 3 are both free at this point, and the newcomer gets slot 2.
    ASSERT_EQ(connect(), 2);
    // The name is the last field of the login line, so its `+` stays in the name: it is stored and
    // relayed as `Eve+Adam`.
    login(2, "Eve+Adam");
    // The newcomer hears its slot number, its own arrival, and then one `existingplayers` line for
    // each other connected slot in slot order. Slot 3 is missing from that list because its
    // connection was closed.
    EXPECT_EQ(seen(2), (Messages{"CMD_sendlogininfo+2", "CMD_newplayerinfo+2+Eve+Adam",
                                 "CMD_existingplayers+1+Ann", "CMD_existingplayers+4+Dee"}));
    // A seated player hears only of the newcomer, not the list the newcomer receives.
    EXPECT_EQ(seen(1), (Messages{"CMD_newplayerinfo+2+Eve+Adam"}));
    // A slot with no connection receives nothing.
    EXPECT_EQ(seen(3), Messages{});
    EXPECT_EQ(engine.player(2).name, "Eve+Adam");
}

TEST_F(HostTable, TheTenthConnectionIsTurnedAway) {
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(connect(), i);
    // `connect()` expects a free slot, so the full case is checked through `chooseSlot` directly.
    EXPECT_EQ(engine.chooseSlot(), kFullSlot);
    // This is the reply for a turned-away connection, terminated by `\xFF` like every host
    // message.
    EXPECT_EQ(HostEngine::fullMessage(), "CMD_full+\xFF");
    // Freeing any one slot of a full table makes exactly that slot the next choice.
    engine.connectionClosed(7);
    EXPECT_EQ(engine.chooseSlot(), 7);
}

TEST_F(HostTable, ControlCharactersOfANameBecomeSpacesAtTheTableAndInTheLog) {
    ASSERT_EQ(connect(), 1);
    // The name holds an escape byte and a carriage return.
    login(1, "Eve\x1B[2J\r");
    // Each control byte becomes one space, byte for byte, so `\x1B[2J\r` turns into ` [2J ` and
    // the rest of the name is kept.
    EXPECT_EQ(seen(1).back(), "CMD_newplayerinfo+1+Eve [2J ");
    ASSERT_FALSE(out.logs.empty());
    // The trailing space from `\r` meets the space before "logged", which gives two spaces in the
    // log line.
    EXPECT_EQ(out.logs.back(), "Eve [2J  logged in to slot 1");
}

// One row of the parameterised table below. `what` labels the row in test output.
struct PeerTextCase {
    const char* what;
    std::string name;    // logged in with
    std::string request; // sent by slot 1 after the login
    std::string shown;   // the name as the table hears it
    std::string relayed; // what everybody hears of the request
};

// gtest prints a failing parameter through this function, so only the label is shown and not
// strings of 60 000 bytes.
void PrintTo(const PeerTextCase& c, std::ostream* os) {
    *os << c.what;
}

// `kLong` is far past every cap. `kText` is the 4096-byte length that relayed chat, action and
// sound text is cut to, as the rows below expect.
const std::string kLong(60'000, 'x');
const std::string kText(4096, 'x');

class PeerTexts : public HostTable, public ::testing::WithParamInterface<PeerTextCase> {};

// A line break in a relayed text would hand a line-reading client a message the peer made
// up; a 60 KB name chatting 60 KB once made a relay every client had to refuse.
TEST_P(PeerTexts, AreFlattenedAndCutBeforeTheyAreRelayed) {
    const PeerTextCase& c = GetParam();
    ASSERT_EQ(connect(), 1);
    login(1, c.name);
    // Slot 1 also received `sendlogininfo`, so only its `newplayerinfo` line is compared.
    EXPECT_EQ(seen(1, "CMD_newplayerinfo"), Messages{"CMD_newplayerinfo+1+" + c.shown});
    // Clearing here leaves only the relay of the request to check.
    clear();
    request(1, c.request);
    // The sender hears its own chat relayed, like everyone else.
    EXPECT_EQ(seen(1), Messages{c.relayed});
}

// Rows, traced. In the first row, `\r\n` becomes two spaces, so the forged `CMD_winner` stays
// inside Eve's chat line. A 60 000-byte name is cut to 64 bytes, and a text is cut to 4096 bytes
// before the colour suffix, which is kept. When 63 bytes and a two-byte character would reach 65
// bytes, the whole character is dropped; 62 bytes and a two-byte character fit in 64 exactly. Each
// listed three-byte or two-byte mark becomes one space. Broken sequences become `\xEF\xBF\xBD`:
// two for `\xC0\x8A` and one for `\xE2\x80`.
INSTANTIATE_TEST_SUITE_P(
    HostTable, PeerTexts,
    ::testing::Values(PeerTextCase{"injected line", "Eve", "CMD_chat+1+hi\r\nCMD_winner+1+|clRed",
                                   "Eve", "CMD_chat+Eve chats: hi  CMD_winner+1+|clRed"},
                      PeerTextCase{"long name and text", kLong, "CMD_chat+1+" + kLong + "|clRed",
                                   std::string(64, 'x'),
                                   "CMD_chat+" + std::string(64, 'x') + " chats: " + kText +
                                       "|clRed"},
                      PeerTextCase{"text without a colour", "Eve", "CMD_action+1+" + kLong, "Eve",
                                   "CMD_action+Eve " + kText},
                      PeerTextCase{"name cut before a character", std::string(63, 'a') + "\xC3\xA9",
                                   "CMD_chat+1+ok|clRed", std::string(63, 'a'),
                                   "CMD_chat+" + std::string(63, 'a') + " chats: ok|clRed"},
                      PeerTextCase{"name of whole characters", std::string(62, 'a') + "\xC3\xA9z",
                                   "CMD_playasound+1+wave3+\t", std::string(62, 'a') + "\xC3\xA9",
                                   "CMD_playasound+1+wave3+ "},
                      PeerTextCase{"long sound", "Eve", "CMD_playasound+1+" + kLong, "Eve",
                                   "CMD_playasound+1+" + kText},
                      PeerTextCase{"a paragraph of its own",
                                   "Eve\xE2\x80\xA9"
                                   "Ann",
                                   "CMD_chat+1+hi\xE2\x80\xA8"
                                   "Bob chats: bye|clRed",
                                   "Eve Ann", "CMD_chat+Eve Ann chats: hi Bob chats: bye|clRed"},
                      PeerTextCase{"text turned round",
                                   "\xE2\x80\xAE"
                                   "Eve\xC2\x85",
                                   "CMD_action+1+waves\xE2\x81\xA6|clRed\xE2\x80\x8F", " Eve ",
                                   "CMD_action+ Eve  waves |clRed "},
                      PeerTextCase{"broken UTF-8", "Eve\xC0\x8A", "CMD_chat+1+\xE2\x80|clRed",
                                   "Eve\xEF\xBF\xBD\xEF\xBF\xBD",
                                   "CMD_chat+Eve\xEF\xBF\xBD\xEF\xBF\xBD chats: "
                                   "\xEF\xBF\xBD|clRed"}));

TEST_F(HostTable, ChatBeyondTenLinesASecondIsDroppedAfterABurstOfTen) {
    seatPlayers({"Ann", "Bob"});
    // All twelve lines arrive at the same clock time.
    for (int i = 1; i <= 12; ++i)
        request(2, "CMD_chat+2+line " + std::to_string(i) + "|clRed");
    EXPECT_EQ(seen(1).size(), 10u);
    EXPECT_EQ(seen(1).back(), "CMD_chat+Bob chats: line 10|clRed");
    // One log line for the whole burst of dropped lines.
    EXPECT_EQ(std::count_if(out.logs.begin(), out.logs.end(),
                            [](const std::string& l) {
                                return l.find("lines are dropped") != std::string::npos;
                            }),
              1);
    // A tenth of a second later one more line is allowed; Ann was never limited.
    nowMs += 100;
    request(2, "CMD_action+2+waves|clRed");
    // The action has taken that single allowance, so this sound finds none. It is dropped, which
    // shows that actions and sounds share the chat allowance.
    request(2, "CMD_playasound+2+wave1+");
    request(1, "CMD_chat+1+still here|clRed");
    EXPECT_EQ(seen(1).size(), 12u);
    EXPECT_EQ(seen(1)[10], "CMD_action+Bob waves|clRed");
    // Ann's line still passes, because each slot has its own allowance.
    EXPECT_EQ(seen(1)[11], "CMD_chat+Ann chats: still here|clRed");
}

// A sustained flood once logged a line each time a line slipped through. It is one line a
// second at most, each counting the lines dropped since the one before.
TEST_F(HostTable, ASustainedChatFloodIsLoggedOnceASecondWithItsCount) {
    seatPlayers({"Ann", "Bob"});
    // There are 200 lines, 50 ms apart, over ten seconds. That is twice the rate allowed, so after
    // the burst about every other line passes.
    for (int i = 0; i < 10 * 20; ++i) {
        nowMs += 50;
        request(2, "CMD_chat+2+spam|clRed");
    }
    // Bob is closed before anything is counted, so a summary of drops logged at the close is
    // included in the tally.
    engine.connectionClosed(2);
    const std::size_t relayed = seen(1, "CMD_chat").size();
    // Ten lines in the burst, then about ten a second for the ten seconds. The trace gives 109
    // relayed lines.
    EXPECT_EQ(relayed, 10u + 100u - 1u); // the burst, then ten a second
    // `told` adds up every drop reported by the log lines. It must reach 200 − 109 = 91.
    long told = 0;
    std::size_t lines = 0;
    for (const std::string& l : out.logs) {
        std::smatch m;
        if (l.find("lines are dropped") != std::string::npos) {
            ++lines;
            // A "lines are dropped" line stands for the drop that caused it, plus the count in its
            // "(N more since" part.
            told += 1;
            if (std::regex_search(l, m, std::regex(R"(\((\d+) more since)")))
                told += std::stol(m[1]);
        } else if (std::regex_search(l, m, std::regex(R"(: (\d+) more messages dropped)"))) {
            told += std::stol(m[1]);
        }
    }
    EXPECT_EQ(told, static_cast<long>(200 - relayed));
    // There is at most one such line a second over the ten seconds of the flood, and at least
    // nine.
    EXPECT_GE(lines, 9u);
    EXPECT_LE(lines, 10u);
}

// The target: a realistic pace of mixed chat and actions must pass without any loss.
TEST_F(HostTable, APersonChattingAndClickingPhrasesNeverMeetsTheLimit) {
    seatPlayers({"Ann", "Bob"});
    // A quick typist and a phrase button pressed every tenth of a second, for a minute.
    for (int i = 0; i < 600; ++i) {
        nowMs += 100;
        if (i % 3 == 0)
            request(2, "CMD_action+2+ says: Nice roll!|clRed");
        if (i % 20 == 0)
            request(2, "CMD_chat+2+typed line|clRed");
    }
    // 600 ticks of 100 ms give 200 actions (every third tick) and 30 chats (every twentieth). That
    // is about 3.8 a second, under the limit, so all 230 are relayed.
    EXPECT_EQ(seen(1).size(), 200u + 30u);
}

TEST_F(HostTable, ConnectionsTakeTurnsInTheQueue) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    // Moving the clock far ahead refills every allowance, so no chat below is limited.
    nowMs = 1'000'000; // every chat allowance full
    // These lines are only queued, not drained, so slot 2 holds 300 waiting lines.
    for (int i = 0; i < 300; ++i)
        engine.received(2, "CMD_kickhim+2+1+"); // ignored, but each takes a tick
    engine.received(3, "CMD_chat+3+first|clRed");
    engine.received(1, "CMD_chat+1+second|clRed");
    // A single tick takes one line from each connection with queued lines: one of Bob's and one
    // each from Cyd and Ann.
    engine.socktimerTimer();
    Messages heard = seen(1);
    // The test does not fix the order between slots within a tick, so the messages are sorted
    // before they are compared.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard,
              (Messages{"CMD_chat+Ann chats: second|clRed", "CMD_chat+Cyd chats: first|clRed"}));
    // Of Bob's 300 lines, one was taken by the tick and 299 wait.
    EXPECT_EQ(engine.queueSize(), 299u);
}

TEST_F(HostTable, AConnectionHoldingTooManyBytesQueuedIsClosed) {
    seatPlayers({"Ann", "Bob"});
    // Each line is about 60 011 bytes, and it is queued without a drain.
    const std::string big = "CMD_chat+2+" + std::string(60'000, 'y');
    for (int i = 0; i < 4; ++i)
        engine.received(2, big);
    EXPECT_TRUE(out.closed.empty());
    // Four lines hold about 240 044 bytes, under 262 144. The fifth takes the queue to about 300
    // 055, past the limit.
    engine.received(2, big); // past 256 KiB with only five lines
    EXPECT_EQ(out.closed, std::vector<int>{2});
    // Closing the slot also discards the lines it had queued.
    EXPECT_TRUE(engine.queueEmpty());
}

TEST_F(HostTable, RelayedMovesCarryNothingTheSenderAdded) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    rolls({3, 4});
    startGame(5, 2); // seat 3 begins
    clear();
    // The relay re-forms the slide from its parsed parts: the leading zeros of `0004` and the long
    // trailing field do not reach anyone.
    request(3, "CMD_slide+3+down+0004+" + kLong);
    // 5000 zeros before the `3` still parse as 3. Tiles 3 and 4 match the scripted roll of 3 and
    // 4.
    request(3, "CMD_closethem+3+" + std::string(5000, '0') + "3+4");
    EXPECT_EQ(seen(1, "CMD_slide"), Messages{"CMD_slide+down+4+"});
    // Other players hear the cover as `closeit`, carrying only the two tiles.
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{"CMD_closeit+3+4"});
}

TEST_F(HostTable, AWrongVersionIsReportedToTheHostAndTheNewcomer) {
    seatPlayers({"Ann"});
    ASSERT_EQ(connect(), 2);
    clear();
    // This version differs from the fixture's `kVersion`.
    login(2, "Bob", "1.0.1");
    // The player in slot 1 hears of the mismatch by name, after the usual arrival line.
    EXPECT_EQ(seen(1), (Messages{"CMD_newplayerinfo+2+Bob", "CMD_havewrongversion+Bob"}));
    // There is no `sendlogininfo` here, because `clear()` ran after connecting. The mismatch
    // notice to the newcomer comes after the list of players.
    EXPECT_EQ(seen(2), (Messages{"CMD_newplayerinfo+2+Bob", "CMD_existingplayers+1+Ann",
                                 "CMD_wrongversion+"}));
    // A wrong version is reported but does not close the connection.
    EXPECT_TRUE(engine.player(2).connected);
}

TEST_F(HostTable, ALateJoinerCatchesUpWithTheGame) {
    seatPlayers({"Ann", "Bob"});
    rolls({3, 5, 2, 6});
    // Draw 0 makes seat 1, the first eligible seat after it, take the first turn.
    startGame(4, 0); // seat 1 begins with 3 and 5, covers 8 and rolls 2 and 6
    request(1, "CMD_closethem+1+8");
    // These values are set by hand so they can be found in the catch-up line. Slot 3 is empty when
    // they are set, yet its fields are still reported.
    engine.player(2).marks = 2;
    engine.player(3).score = 6;
    clear();
    ASSERT_EQ(connect(), 3);
    login(3, "Cyd");
    const Messages got = seen(3);
    ASSERT_GE(got.size(), 2u);
    // The fields are the current seat (1), the dice (2 and 6), and 4 marks to win.
    EXPECT_EQ(got[got.size() - 2], "CMD_gamestats+1+2+6+4+");
    // The line is grouped in threes of slot, score and marks for slots 1 to 6. Slot 2 shows marks
    // 2 (`2+0+2`) and slot 3 shows score 6 (`3+6+0`).
    EXPECT_EQ(got.back(), "CMD_updatescores+1+0+0+2+0+2+3+6+0+4+0+0+5+0+0+6+0+0");
}

// One kick attempt: who sends it, the raw line, and whether slot 5 is expected to go.
struct KickCase {
    int from;
    std::string request;
    bool removed;
};

void PrintTo(const KickCase& k, std::ostream* os) {
    *os << "from " << k.from << ": " << k.request;
}

class Kicks : public HostTable, public ::testing::WithParamInterface<KickCase> {};

TEST_P(Kicks, OnlyTheHostingPlayerRemovesOthers) {
    seatPlayers({"Ann", "Bob", "Cyd", "Dee", "Eve"});
    request(GetParam().from, GetParam().request);
    // A refused kick leaves no trace at all: nothing is sent and nothing is closed.
    if (!GetParam().removed) {
        EXPECT_TRUE(out.closed.empty());
        EXPECT_TRUE(out.sent.empty());
        return;
    }
    // `closeSlot` reports the close back to the engine at once, so the slot is already free and
    // unnamed when it is checked.
    EXPECT_EQ(out.closed, std::vector<int>{5});
    EXPECT_FALSE(engine.player(5).connected);
    EXPECT_EQ(engine.player(5).name, "");
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(seen(slot), (Messages{"CMD_playerdisconnected+5+Eve"})) << slot;
    // The kicked slot is sent nothing, not even the notice of its own removal.
    EXPECT_EQ(seen(5), Messages{});
}

// The trailing `+` is optional. Slot 3 is refused whether it names itself or claims slot 1. Slot 7
// is empty, and 0, 11 and −2 are outside the table.
INSTANTIATE_TEST_SUITE_P(HostTable, Kicks,
                         ::testing::Values(KickCase{1, "CMD_kickhim+1+5+", true},
                                           KickCase{1, "CMD_kickhim+1+5", true},
                                           KickCase{3, "CMD_kickhim+3+5+", false},
                                           KickCase{3, "CMD_kickhim+1+5+", false},
                                           KickCase{1, "CMD_kickhim+1+7+", false},
                                           KickCase{1, "CMD_kickhim+1+0+", false},
                                           KickCase{1, "CMD_kickhim+1+11+", false},
                                           KickCase{1, "CMD_kickhim+1+-2+", false}));

TEST_F(HostTable, ChatActionsAndSoundsGoToEveryoneUnderTheSendersName) {
    seatPlayers({"Ann", "Bob"});
    // Slot 3 is connected but has not logged in.
    ASSERT_EQ(connect(), 3); // a spectator still logging in hears everything too
    clear();
    // A `+` inside the chat text survives, because the text is the last field.
    request(2, "CMD_chat+2+a+b = c|clRed");
    // The action text follows the name after one space, so a text starting with a space gives two
    // spaces. The colour suffix passes as given, in either form.
    request(2, "CMD_action+2+ says: Nice roll|$00FF0000");
    request(2, "CMD_action+2+waves|clBlue");
    // Sounds name the sender by slot number, not by name.
    request(2, "CMD_playasound+2+wave7+");
    const Messages expected{"CMD_chat+Bob chats: a+b = c|clRed",
                            "CMD_action+Bob  says: Nice roll|$00FF0000",
                            "CMD_action+Bob waves|clBlue", "CMD_playasound+2+wave7+"};
    // Every slot hears the same four lines, the sender included.
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(seen(slot), expected) << slot;
}

TEST_F(HostTable, TileSlidesOfTheCurrentPlayerReachEveryoneElse) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    rolls({3, 4});
    startGame(5, 2); // seat 3 begins
    clear();
    request(3, "CMD_slide+3+down+4+");
    request(3, "CMD_slide+3+up+4+");
    // This slide is dropped because seat 1 is not the current seat.
    request(1, "CMD_slide+1+down+4+"); // not seat 1's turn
    request(3, "CMD_slide+3+sideways+4+");
    request(3, "CMD_slide+3+down+10+");
    const Messages relayed{"CMD_slide+down+4+", "CMD_slide+up+4+"};
    EXPECT_EQ(seen(1), relayed);
    EXPECT_EQ(seen(2), relayed);
    // The player who slides hears nothing back.
    EXPECT_EQ(seen(3), Messages{});
}

// Every request is bound to the connection it came on: slot 3 speaking for slot 1 or 2.
TEST_F(HostTable, RequestsForAnotherSlotAreDropped) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    rolls({3, 4});
    startGame(5, 0); // seat 1's turn, dice 3 and 4
    clear();
    const Tiles before = engine.tiles();
    // Each line names slot 1 or 2 but arrives on slot 3's connection. None of them may send,
    // close, rename, set watching, touch the tiles, change the marks or end the game.
    for (const char* spoof :
         {"CMD_chat+1+hello|clRed", "CMD_action+2+waves|clRed", "CMD_playasound+1+wave1+",
          "CMD_logininfo+1+1.0.2+Mallory", "CMD_kickhim+1+2+", "CMD_startgame+Mallory+1+",
          "CMD_justwatch+1+1", "CMD_justwatch+2+1", "CMD_closethem+1+3+4", "CMD_slide+1+down+3+"})
        request(3, spoof);
    EXPECT_TRUE(out.sent.empty());
    EXPECT_TRUE(out.closed.empty());
    EXPECT_EQ(engine.player(1).name, "Ann");
    EXPECT_FALSE(engine.player(1).watching);
    EXPECT_FALSE(engine.player(2).watching);
    // `before` was copied ahead of the spoofed lines, so any change to a tile shows up here.
    EXPECT_EQ(engine.tiles(), before);
    EXPECT_EQ(engine.markstowin(), 5);
    EXPECT_TRUE(engine.gameon());
}

TEST_F(HostTable, MessagesOfSlotsWithoutAConnectionAreDropped) {
    seatPlayers({"Ann"});
    // None of these slots has a connection. Slot 2 is free, and the rest are at or past the
    // table's edge.
    for (int slot : {0, -1, 2, 9, 10, 11, 12, 1000})
        request(slot, "CMD_chat+" + std::to_string(slot) + "+hi|clRed");
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(HostTable, QueuedRequestsOfAClosedConnectionDoNotPassToTheNextOccupant) {
    seatPlayers({"Ann", "Bob"});
    // The line is queued without a drain.
    engine.received(2, "CMD_chat+2+bye|clRed");
    engine.connectionClosed(2);
    // The new occupant gets the same slot number.
    ASSERT_EQ(connect(), 2);
    clear();
    drain();
    // The dead connection's queued chat is not relayed under the newcomer's slot.
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(HostTable, AConnectionThatFloodsTheQueueIsClosedAndTheOthersGoOn) {
    seatPlayers({"Ann", "Bob"});
    engine.received(1, "CMD_chat+1+first|clRed");
    // Exactly `kMaxQueuedPerSlot` lines are queued; reaching the cap does not close the
    // connection.
    for (int i = 0; i < kMaxQueuedPerSlot; ++i)
        engine.received(2, "CMD_chat+2+spam|clRed");
    EXPECT_TRUE(out.closed.empty());
    // One more line than the cap closes slot 2 at once.
    engine.received(2, "CMD_chat+2+one too many|clRed");
    EXPECT_EQ(out.closed, std::vector<int>{2});
    engine.received(1, "CMD_chat+1+second|clRed");
    drain();
    // The disconnect is announced as soon as Bob is closed, so it comes before Ann's queued chats.
    // Both of Ann's chats still pass.
    EXPECT_EQ(seen(1), (Messages{"CMD_playerdisconnected+2+Bob", "CMD_chat+Ann chats: first|clRed",
                                 "CMD_chat+Ann chats: second|clRed"}));
}

TEST_F(HostTable, AMalformedNumberStopsOnlyThatMessage) {
    seatPlayers({"Ann", "Bob"});
    // "two" cannot be read as a slot number.
    engine.received(2, "CMD_chat+two+hi|clRed");
    engine.received(2, "CMD_closethem+2+x");
    engine.received(2, "CMD_chat+2");
    engine.received(2, "CMD_chat");
    engine.received(2, "CMD_chat+2+still here|clRed");
    drain();
    EXPECT_EQ(seen(1), (Messages{"CMD_chat+Bob chats: still here|clRed"}));
    // The second drop follows the first within a second: it is counted, not logged.
    EXPECT_EQ(out.logs.size(), 1u);
    EXPECT_NE(out.logs.front().find("'two' is not a valid integer value"), std::string::npos);
    // A second later, the next drop is logged again.
    nowMs += 1000;
    request(2, "CMD_chat+x+hi|clRed");
    ASSERT_EQ(out.logs.size(), 2u);
    // That log line also carries the count of drops held back since the previous log line.
    EXPECT_NE(out.logs.back().find("'x' is not a valid integer value (1 more since the last"),
              std::string::npos)
        << out.logs.back();
}

TEST_F(HostTable, ADisconnectIsAnnouncedToTheOthersOnce) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    engine.connectionClosed(2);
    // The second report must change nothing.
    engine.connectionClosed(2); // the transport may report a close twice
    // The other players hear of the departure once.
    EXPECT_EQ(seen(1), (Messages{"CMD_playerdisconnected+2+Bob"}));
    EXPECT_EQ(seen(3), (Messages{"CMD_playerdisconnected+2+Bob"}));
    EXPECT_EQ(seen(2), Messages{});
}

} // namespace
} // namespace pellamy::host::test
