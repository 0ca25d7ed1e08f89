// Table addresses and invitation links as players type and paste them, and the choices the
// "Host or Join a Table" window remembers.

#include "client/invitation.h"

#include <gtest/gtest.h>

#include <string>

using namespace pellamy::client;

namespace {

// One expected reading of a typed or pasted text. A null host means the reading must fail with a
// problem containing problemPart; otherwise host and port must match, with port defaulting to
// kGamePort when the text names none.
struct Reading {
    const char* text;
    const char* host; // nullptr: refused
    std::uint16_t port = kGamePort;
    const char* problemPart = "";
};

// An empty problemPart matches any problem, because finding an empty string gives position 0.
void expectReading(const AddressReading& got, const Reading& want) {
    if (want.host == nullptr) {
        EXPECT_FALSE(got.address) << want.text << " read as " << got.address->host;
        EXPECT_NE(got.problem.find(want.problemPart), std::string::npos)
            << want.text << ": " << got.problem;
        return;
    }
    // ASSERT returns from this helper only, so the caller's loop still goes on to its next case.
    ASSERT_TRUE(got.address) << want.text << ": " << got.problem;
    EXPECT_EQ(got.address->host, want.host) << want.text;
    EXPECT_EQ(got.address->port, want.port) << want.text;
}

TEST(TableAddress, ReadsAddressesNamesAndPortsAndSaysWhatIsWrong) {
    // Blanks around the text are trimmed, a name may hold '_' and '-', and each refusal is checked
    // by a part of its problem text.
    const Reading cases[] = {
        {"192.168.1.20", "192.168.1.20"},
        {"  10.0.0.5:7790\t", "10.0.0.5", 7790},
        {"gamebox.lan", "gamebox.lan"},
        {"my_box-2:1", "my_box-2", 1},
        {"localhost:65535", "localhost", 65535},
        // Leading zeros would be read as octal by the system: written back in decimal.
        {"192.168.001.020", "192.168.1.20"},
        // A pasted link is as good as an address.
        {"PELLAMY://10.0.0.5:7790/", "10.0.0.5", 7790},
        {"", nullptr, kGamePort, "Enter the address"},
        {"   ", nullptr, kGamePort, "Enter the address"},
        {"10.0.0.5:0", nullptr, kGamePort, "from 1 to 65535"},
        {"10.0.0.5:65536", nullptr, kGamePort, "from 1 to 65535"},
        {"10.0.0.5:", nullptr, kGamePort, "from 1 to 65535"},
        {"10.0.0.5:-1", nullptr, kGamePort, "from 1 to 65535"},
        {"10.0.0.5:77x", nullptr, kGamePort, "from 1 to 65535"},
        {":7772", nullptr, kGamePort, "no host"},
        {"256.1.1.1", nullptr, kGamePort, "four numbers"},
        {"1.2.3", nullptr, kGamePort, "four numbers"},
        {"1.2.3.4.5", nullptr, kGamePort, "four numbers"},
        {"1..2.3", nullptr, kGamePort, "four numbers"},
        {"game box", nullptr, kGamePort, "no spaces"},
        {"-box.lan", nullptr, kGamePort, "not an address"},
        {"box..lan", nullptr, kGamePort, "not an address"},
        {"box.lan.", nullptr, kGamePort, "not an address"},
        {"b\xc3\xa4r", nullptr, kGamePort, "not an address"},
        {"box\nCMD_x", nullptr, kGamePort, "not an address"},
    };
    for (const Reading& c : cases)
        expectReading(readTableAddress(c.text), c);

    // Too long for any address: refused before it is looked at.
    expectReading(readTableAddress(std::string(400, 'a')), {"long", nullptr, 0, "too long"});
    // A 64-letter label is one more than a DNS label may hold, so the name is refused although the
    // whole text is short.
    const std::string label(64, 'a');
    expectReading(readTableAddress(label + ".lan"), {"long label", nullptr, 0, "not an address"});
}

// The system reads far more than four decimal numbers as an address ("0x7f.1" and
// "2130706433" are 127.0.0.1, "0177.0.0.1" too): none of it is taken, by link or address
// field, while names that start with digits and a letter still are.
TEST(TableAddress, OnlyFourDecimalNumbersOrANameAreTaken) {
    // Names whose first label starts with digits followed by letters pass, yet "1-2.example" is
    // still refused as a numeric form.
    const Reading cases[] = {
        {"0x7f.1", nullptr, kGamePort, "four numbers"},
        {"0X7F.0.0.1", nullptr, kGamePort, "four numbers"},
        {"0x7f000001", nullptr, kGamePort, "four numbers"},
        {"2130706433", nullptr, kGamePort, "four numbers"},
        {"127.1", nullptr, kGamePort, "four numbers"},
        {"0177.0.0.1", nullptr, kGamePort, "four numbers"},
        {"0x7f.0x0.0x0.0x1:7790", nullptr, kGamePort, "four numbers"},
        {"1-2.example", nullptr, kGamePort, "four numbers"},
        {"3com.example", "3com.example"},
        {"1und1.de:7790", "1und1.de", 7790},
        {"0xdead.example", "0xdead.example"},
        {"box.0x1", "box.0x1"},
    };
    for (const Reading& c : cases) {
        expectReading(readTableAddress(c.text), c);
        expectReading(readInvitation(std::string("pellamy://") + c.text), c);
    }
}

// IPv6 addresses are read in any usual form and written back in the short one; with a
// port, and in every link, they stand in brackets.
TEST(TableAddress, ReadsIpv6AddressesInBracketsOrBare) {
    // A bare text with more colons than IPv4 is read whole as IPv6, so "2001:db8::1:7790" has no
    // port. Texts that cannot be an address are told to use brackets. A scope id, the unspecified
    // address and multicast are refused.
    const Reading cases[] = {
        {"::1", "::1"},
        {"[::1]", "::1"},
        {"[::1]:7790", "::1", 7790},
        {" [2001:DB8:0:0:0:0:0:1]:1 ", "2001:db8::1", 1},
        {"2001:0db8:0000:0000:0000:ff00:0042:8329", "2001:db8::ff00:42:8329"},
        {"[fe80::1]:7772", "fe80::1"},
        // An IPv4 address in IPv6 clothing is the IPv4 address.
        {"[::ffff:192.168.1.20]:7790", "192.168.1.20", 7790},
        {"pellamy://[2001:db8::7]:7790/", "2001:db8::7", 7790},
        {"2001:db8::1:7790", "2001:db8::1:7790"}, // bare: all of it is the address
        {"2001:db8::1::7790", nullptr, kGamePort, "in brackets"},
        {"2001:db8:1", nullptr, kGamePort, "in brackets"},
        {"[2001:db8::1", nullptr, kGamePort, "\"]\""},
        {"[2001:db8::1]7790", nullptr, kGamePort, "from 1 to 65535"},
        {"[2001:db8::1]:", nullptr, kGamePort, "from 1 to 65535"},
        {"[2001:db8::1]:70000", nullptr, kGamePort, "from 1 to 65535"},
        {"[box.lan]:7790", nullptr, kGamePort, "hexadecimal"},
        {"[192.168.1.20]", nullptr, kGamePort, "hexadecimal"},
        {"[12345::1]", nullptr, kGamePort, "hexadecimal"},
        {"[1:2:3:4:5:6:7:8:9]", nullptr, kGamePort, "hexadecimal"},
        {"[fe80::1%eth0]", nullptr, kGamePort, "hexadecimal"},
        {"[::]", nullptr, kGamePort, "cannot be a table's"},
        {"[ff02::1]", nullptr, kGamePort, "cannot be a table's"},
        {"[::1]\n:7790", nullptr, kGamePort, "from 1 to 65535"},
    };
    for (const Reading& c : cases)
        expectReading(readTableAddress(c.text), c);

    // Written back: in brackets with a port and in every link, so that the text reads
    // back as the same table.
    EXPECT_EQ(addressText({"2001:db8::1", 7790}), "[2001:db8::1]:7790");
    EXPECT_EQ(addressText({"::1", kGamePort}), "[::1]");
    EXPECT_EQ(invitationLink({"2001:db8::1", kGamePort}), "pellamy://[2001:db8::1]");
    // The link and the address text of each table must read back as the same TableAddress, port
    // included.
    for (const TableAddress& a : {TableAddress{"2001:db8::1", 7790}, TableAddress{"::1", 7772}}) {
        for (const AddressReading& back :
             {readInvitation(invitationLink(a)), readTableAddress(addressText(a))}) {
            ASSERT_TRUE(back.address) << back.problem;
            EXPECT_EQ(*back.address, a);
        }
    }
}

// The scheme matches in any case and needs "//" after it. Anything beyond the address, the port
// and one trailing slash is refused, even a percent escape.
TEST(Invitation, ReadsOnlyTheSchemeWithAnAddressAndAPort) {
    const Reading cases[] = {
        {"pellamy://192.168.1.20", "192.168.1.20"},
        {"pellamy://192.168.1.20/", "192.168.1.20"},
        {"Pellamy://box.lan:7790", "box.lan", 7790},
        {"http://192.168.1.20", nullptr, kGamePort, "starts with pellamy://"},
        {"pellamy:192.168.1.20", nullptr, kGamePort, "starts with pellamy://"},
        {"pellamy://", nullptr, kGamePort, "Enter the address"},
        {"pellamy://192.168.1.20/table", nullptr, kGamePort, "only the table's address"},
        {"pellamy://ann@192.168.1.20", nullptr, kGamePort, "only the table's address"},
        {"pellamy://192.168.1.20?x=1", nullptr, kGamePort, "only the table's address"},
        {"pellamy://192.168.1.20%0A", nullptr, kGamePort, "only the table's address"},
        {"pellamy://box lan", nullptr, kGamePort, "no spaces"},
        {"pellamy://[::1]:7790", "::1", 7790},
        {"pellamy://[fe80::1%25eth0]", nullptr, kGamePort, "only the table's address"},
    };
    for (const Reading& c : cases)
        expectReading(readInvitation(c.text), c);
    expectReading(readInvitation("pellamy://" + std::string(400, 'a')),
                  {"long", nullptr, 0, "too long"});

    // isInvitation looks only at the scheme word and its colon, in any case, so texts that
    // readInvitation refuses still count as links.
    EXPECT_TRUE(isInvitation("PELLAMY:anything"));
    EXPECT_FALSE(isInvitation("pellamyx://1.2.3.4"));
    EXPECT_FALSE(isInvitation("Ann"));
}

TEST(Invitation, ALinkNamesThePortOnlyOffTheGamesOwn) {
    // The first link leaves the port out because it is kGamePort; the second names 7790.
    EXPECT_EQ(invitationLink({"192.168.1.20", kGamePort}), "pellamy://192.168.1.20");
    EXPECT_EQ(invitationLink({"box.lan", 7790}), "pellamy://box.lan:7790");
    // What a host hands out reads back as the same table.
    for (const TableAddress& a : {TableAddress{"10.1.2.3", 7772}, TableAddress{"box", 9}}) {
        const AddressReading back = readInvitation(invitationLink(a));
        ASSERT_TRUE(back.address);
        EXPECT_EQ(*back.address, a);
    }
}

// Blanks at the ends go, a newline inside becomes a space, the paragraph separator and the
// override character do not survive as they were, and a byte that is not UTF-8 is dropped.
TEST(PlayerName, LosesControlBytesAndBlanksAndIsCutAtTheHostsLength) {
    EXPECT_EQ(playerNameFrom("  Ann  "), "Ann");
    EXPECT_EQ(playerNameFrom("Ann\nCMD_kick"), "Ann CMD_kick");
    EXPECT_EQ(playerNameFrom("Eve\xe2\x80\xa9"
                             "Ann chats:\xe2\x80\xae"),
              "Eve Ann chats:");
    EXPECT_EQ(playerNameFrom(std::string("A\xff") + "nn"), "Ann");
    EXPECT_EQ(playerNameFrom(std::string(100, 'x')).size(), 64u);
    // Cut at a character boundary: 40 two-byte letters keep 32.
    std::string umlauts;
    for (int i = 0; i < 40; ++i)
        umlauts += "\xc3\xa4";
    EXPECT_EQ(playerNameFrom(umlauts).size(), 64u);
    // After trimming, "a" plus 80 bytes of letters would be cut at byte 64 in the middle of a
    // letter, so the cut falls back to 63 bytes: "a" and 31 letters.
    EXPECT_EQ(playerNameFrom(" a" + umlauts).size(), 63u);
}

TEST(TableChoice, KeepsTheNameAndTheLastFiveAddressesNewestFirst) {
    // ProfileText holds the settings text in memory, so loading and saving here need no file.
    pellamy::platform::ProfileText file("[Pellamy]\nTextsize=10\n");
    TableChoice choice = loadTableChoice(file);
    EXPECT_EQ(choice.playername, "");
    EXPECT_TRUE(choice.lastaddresses.empty());

    choice.playername = "Ann";
    // withAddressFirst puts the address at the front, drops an older entry that differs only in
    // case and keeps five. h1 to h6 leave h6, h5, h4, h3, h2, and then "H3" replaces "h3" at the
    // front.
    for (const char* a : {"h1", "h2", "h3", "h4", "h5", "h6", "H3"})
        choice.lastaddresses = withAddressFirst(choice.lastaddresses, a);
    EXPECT_EQ(choice.lastaddresses, (std::vector<std::string>{"H3", "h6", "h5", "h4", "h2"}));
    saveTableChoice(file, choice);

    const TableChoice back = loadTableChoice(file);
    EXPECT_EQ(back.playername, "Ann");
    EXPECT_EQ(back.lastaddresses, choice.lastaddresses);
    EXPECT_EQ(file.readString("Pellamy", "Textsize", ""), "10") << "other entries stay";
}

TEST(TableChoice, AnEditedFileGivesOnlyValidAddressesOnce) {
    const pellamy::platform::ProfileText file(
        "[Pellamy]\nPlayername=  Bob\nLastaddresses=a.lan, bad host ,10.0.0.5:7790,A.LAN,,"
        "10.0.0.999,b,c,d,e,f\n");
    const TableChoice choice = loadTableChoice(file);
    EXPECT_EQ(choice.playername, "Bob");
    EXPECT_EQ(choice.lastaddresses,
              (std::vector<std::string>{"a.lan", "10.0.0.5:7790", "b", "c", "d"}));
}

// IPv6 tables are remembered in brackets, in the short form, once.
TEST(TableChoice, KeepsIpv6AddressesInBrackets) {
    // "[2001:DB8::0:1]:7790" loads as "[2001:db8::1]:7790", so the third entry repeats it and is
    // dropped. The bare "2001:db8::2" gains brackets, and the unclosed "[::1" is refused.
    pellamy::platform::ProfileText file("[Pellamy]\nLastaddresses=[2001:DB8::0:1]:7790,"
                                        "2001:db8::2,[2001:db8::1]:7790,[::1\n");
    TableChoice choice = loadTableChoice(file);
    EXPECT_EQ(choice.lastaddresses,
              (std::vector<std::string>{"[2001:db8::1]:7790", "[2001:db8::2]"}));
    choice.lastaddresses = withAddressFirst(choice.lastaddresses, "[::1]:7790");
    saveTableChoice(file, choice);
    // Saving joins the list with commas and no blanks, newest first.
    EXPECT_EQ(file.readString("Pellamy", "Lastaddresses", ""),
              "[::1]:7790,[2001:db8::1]:7790,[2001:db8::2]");
    EXPECT_EQ(loadTableChoice(file).lastaddresses, choice.lastaddresses);
}

// Letting players from the internet in is the player's choice, off until made.
TEST(TableChoice, OpensTheRouterPortOnlyWhenChosen) {
    pellamy::platform::ProfileText file("[Pellamy]\nPlayername=Ann\n");
    TableChoice choice = loadTableChoice(file);
    EXPECT_FALSE(choice.openrouterport);
    // None of these stored values turns the choice on; the value saved for on is "true".
    for (const char* stored : {"yes", "1", "TRUE ", ""}) {
        pellamy::platform::ProfileText odd(std::string("[Pellamy]\nOpenRouterPort=") + stored +
                                           "\n");
        EXPECT_FALSE(loadTableChoice(odd).openrouterport) << stored;
    }
    choice.openrouterport = true;
    saveTableChoice(file, choice);
    EXPECT_EQ(file.readString("Pellamy", "OpenRouterPort", ""), "true");
    EXPECT_TRUE(loadTableChoice(file).openrouterport);
    EXPECT_EQ(loadTableChoice(file).playername, "Ann");
}

} // namespace
