// The lobby's rules: the tables added by address as the settings keep them, their rows,
// and the launch arguments.

#include "lobby/lobby_rules.h"

#include <gtest/gtest.h>

namespace pellamy::lobby {
namespace {

using client::TableAddress;

// The stored list mixes padding, a repeated host in another letter case, a link, unparsable
// entries, a zero port and a repeat of the first address with its port spelled out; only three
// tables survive, in first-seen order and with the first spelling kept, and an address without a
// port gets 7772.
TEST(AddedTables, TheSettingsKeepValidDistinctAddressesUpToALimit) {
    platform::ProfileText store("[OrbeckLobby]\nTables= 10.0.0.5 ,GameBox:7790,gamebox:7790,"
                                "pellamy://10.0.0.6,bad address,10.0.0.5:7772,:99,host:0\n");
    EXPECT_EQ(
        loadAddedTables(store),
        (std::vector<TableAddress>{{"10.0.0.5", 7772}, {"GameBox", 7790}, {"10.0.0.6", 7772}}));

    // Fifty distinct valid addresses: loading keeps no more than kAddedTables of them.
    std::string many;
    for (int i = 0; i < 50; ++i)
        many += "10.0.1." + std::to_string(i) + ",";
    platform::ProfileText crowded("[OrbeckLobby]\nTables=" + many + "\n");
    EXPECT_EQ(loadAddedTables(crowded).size(), kAddedTables);

    platform::ProfileText saved("[Pellamy]\nPlayername=Bob\n");
    // Saving appends the lobby's section after the existing one and leaves it untouched; the
    // default port 7772 is left out of the line, while box keeps its :7790.
    saveAddedTables(saved, {{"10.0.0.5", 7772}, {"box", 7790}});
    EXPECT_EQ(saved.text(), "[Pellamy]\nPlayername=Bob\n[OrbeckLobby]\nTables=10.0.0.5,box:7790\n");
    EXPECT_EQ(loadAddedTables(saved),
              (std::vector<TableAddress>{{"10.0.0.5", 7772}, {"box", 7790}}));
}

TEST(AddedTables, ATableIsAddedOnceAndNotPastTheLimit) {
    bool added = false;
    // withTable reports through the flag whether the list grew.
    std::vector<TableAddress> list = withTable({}, {"Box", 7790}, &added);
    EXPECT_TRUE(added);
    list = withTable(std::move(list), {"box", 7790}, &added);
    EXPECT_FALSE(added) << "host names in any letter case are one table";
    list = withTable(std::move(list), {"box", 7791}, &added);
    EXPECT_TRUE(added) << "another port is another table";
    // Fills the list to the limit with distinct names; nullptr is passed where the flag is not
    // wanted.
    while (list.size() < kAddedTables)
        list = withTable(std::move(list), {"h" + std::to_string(list.size()), 7772}, nullptr);
    list = withTable(std::move(list), {"one.more", 7772}, &added);
    EXPECT_FALSE(added);
    EXPECT_EQ(list.size(), kAddedTables);
}

TEST(AddedTables, TheirRowsShowTheirOwnNameOnceTheyAnswer) {
    AddedTable table{{"10.0.0.5", 7790}, discovery::TableRow::Reach::Unknown, {}};
    // With no answer yet, the row is named by host:port and its game column reads "checking...".
    discovery::TableRow row = addedRow(table);
    EXPECT_EQ(row.name, "10.0.0.5:7790");
    EXPECT_EQ(row.source, discovery::TableRow::Source::Added);
    EXPECT_EQ(discovery::gameColumn(row), "checking...");

    table.reach = discovery::TableRow::Reach::Reachable;
    table.answer = discovery::StatusAnswer{"Dora at alba", {}};
    table.answer->status.seated = 2;
    row = addedRow(table);
    EXPECT_EQ(row.name, "Dora at alba");
    EXPECT_EQ(row.status.seated, 2);

    // A name of spaces only falls back to host:port.
    table.answer->name = "   ";
    EXPECT_EQ(addedRow(table).name, "10.0.0.5:7790") << "a blank name is no name";

    // What it said once does not stand once it stops answering.
    table.reach = discovery::TableRow::Reach::Unreachable;
    // The answer is still held, but an unreachable row shows no seat count.
    row = addedRow(table);
    EXPECT_EQ(row.status.seated, std::nullopt);
    EXPECT_EQ(discovery::gameColumn(row), "unreachable");
}

TEST(AddedTables, AllRowsAreSortedTogether) {
    discovery::TableRow found;
    found.name = "Ann at alba";
    found.host = "10.77.0.1";
    found.port = 7772;
    found.status.seated = 5;
    AddedTable open;
    open.address = {"box", 7772};
    open.reach = discovery::TableRow::Reach::Reachable;
    open.answer.emplace();
    open.answer->name = "Box";
    open.answer->status.seated = 1;
    AddedTable gone;
    gone.address = {"gone", 7772};
    gone.reach = discovery::TableRow::Reach::Unreachable;
    // Found and added tables are ordered as one list: the table with one seated player comes
    // before the one with five, and the unreachable table comes last, whichever list each came
    // from.
    const std::vector<discovery::TableRow> rows = lobbyRows({found}, {gone, open});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Box");
    EXPECT_EQ(rows[1].name, "Ann at alba");
    EXPECT_EQ(rows[2].name, "gone");
}

TEST(Launch, JoiningNamesTheAddressAndPortHostingNamesNoTable) {
    // Joining always writes the port, even the default 7772; hosting passes the loopback address
    // and "true" instead.
    EXPECT_EQ(joinArguments("Bob", {"10.77.0.1", 7772}),
              (std::vector<std::string>{"Bob", "10.77.0.1:7772", "join"}));
    EXPECT_EQ(joinArguments("Bob", {"box", 7790}),
              (std::vector<std::string>{"Bob", "box:7790", "join"}));
    EXPECT_EQ(hostArguments("Ann"), (std::vector<std::string>{"Ann", "127.0.0.1", "true"}));
    EXPECT_EQ(unseenTablesText("no Avahi daemon is running"),
              "Tables on your network cannot be seen: no Avahi daemon is running. You can still "
              "add a table by its address.");
}

} // namespace
} // namespace pellamy::lobby
