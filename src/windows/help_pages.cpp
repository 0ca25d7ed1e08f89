/*
 * Holds the help window's page texts as compile-time HTML strings and lists them with their tags
 * and button captions. Thelp builds one page and one button per list entry, in list order. The
 * license entry's text is only the notice; the window adds the full licence text after it.
 * Everything here is literal text, so the numbers it quotes do not follow any constant elsewhere
 * in the program.
 */
#include "windows/help_pages.h"

#include "platform/version.h"

namespace pellamy::windows {

namespace {

// Covers solo play, tables on the local network, the Host or Join window, invitation links,
// command-line forms, the windowless host, router forwarding and ports. Port 7772 and the
// 30-second check are typed into the text several times and must be edited by hand if they change.
constexpr std::string_view kConnecting =
    R"(<p><b>Solo games.</b> Started on its own, Pellamy sets up a table on your computer with
Vodu, the computer player, in seat 2. Press <b>Start Game</b> on the board (or
<i>File &rsaquo; Start Game</i>) and play: a solo game needs no network at all and
can be played offline.</p>
<p><b>Tables on your network.</b> Every table that is hosted for others announces itself
on your network (through the Avahi daemon, as the desktop's other network games do), and
<b>The Orbeck Lobby</b> lists them as they open, fill up and close: the table's name (the
hosting player and the computer), its address, the players and spectators at it, whether a
game is on, and the marks to win. Choose a table and press <b>Join</b>, or double-click it;
<b>Watch</b> takes a spectator's place at a table whose seats are all taken; <b>Host a
Table</b> opens a table of your own, which the other lobbies list at once. <b>Add a
Table...</b> keeps a table of another network in the list, by its address or invitation
link; the lobby asks it how it is every 30 seconds and shows it as unreachable when it does
not answer. The lobby and the game share your name. Start the lobby from the desktop's menu
(<i>The Orbeck Lobby</i>), or with <b>Play with Others</b> in the window a solo start
shows.</p>
<p><b>Multi-player games from the game.</b> Choose <i>File &rsaquo; Host or Join a
Table...</i>, enter your name and either press <b>Host a Table</b> to open a table on your
computer, or join a table: the window lists the tables on your network under the address
field (a click puts a table's address in the field, a double click joins it), or enter the
table's address and press <b>Join</b>. The address is the host's IP address or name, such
as <code>192.168.1.20</code>, with <code>:PORT</code> added for a table that is not on port
7772. Your name and the last five addresses are remembered. Either choice leaves the table
you are at (your own table closes for the players at it). If the table cannot be reached,
the chat says why and the window comes back.</p>
<p><b>If no table can be seen,</b> the Avahi daemon is not running on your computer (or on
the host's): the lobby says so under its list. Tables can still be joined by their
address, and are listed again as soon as the daemon runs.</p>
<p><b>Invitation links.</b> While you host, the same window shows a link to your table
for each network address of your computer, such as <code>pellamy://192.168.1.20</code>,
with a <b>Copy</b> button. Send it to your friends: a click on it in a browser, a mail or
the chat of the game starts Pellamy and joins your table (the first time, Pellamy asks for
a name). A game that is already running asks before it leaves its table for the link.</p>
<p><b>From the command line</b> you can do the same:</p>
<pre>pellamy                        a solo game against the computer
pellamy Ann 192.168.1.20 true  host a table on port 7772 as Ann
pellamy Bob 192.168.1.20 join  join the table at 192.168.1.20 as Bob
pellamy pellamy://192.168.1.20 join the table of an invitation link
pellamy Bob [::1]:7790 join    an IPv6 address goes in brackets</pre>
<p>When you host, the other players join the address of your computer. Only the exact
word <code>true</code> hosts; anything else joins.</p>
<p><b>A table without a window.</b> <code>pellamy-host</code> keeps a table open on an
always-on machine (<code>pellamy-host --port N</code> for another port,
<code>--expert</code> for the expert computer player, <code>--name NAME</code> for its name
in the lobbies). The first
player to connect takes seat 1 and with it the hosting player's powers: starting a
game, removing players and handing a seat to the computer. Ctrl+C ends it.</p>
<p><b>Players from the internet.</b> Tick <b>Let players from the internet join (opens
port 7772 on your router)</b> in the Host or Join window (or in the game options while
you host). Your router is then asked (UPnP or NAT-PMP) to forward the port while your
table is open, and the window shows the public link to send. If no router answers or
it refuses, the window says so: switch UPnP or NAT-PMP on in the router, or forward TCP
port 7772 to your computer by hand. Players with IPv6 can also join you directly by
your IPv6 link.</p>
<p><b>If nobody can join the game you host,</b> your modem, router or firewall must
allow incoming connections on TCP port 7772 to your computer (and UDP port 7772, for
lobbies on other networks to see how your table is).</p>
<p><b>If the host disconnects</b> (usually the first player in the list), all game play
ends: every window at the table closes.</p>
)";

// The example table lists every set of distinct tiles 1 to 9 that sums to 9: one single tile,
// three pairs and four triples (1+2+6, 1+3+5, 2+3+4). No four tiles qualify, since 1+2+3+4 is
// already 10. The scoring line works its own sum: 1 + 4 + 9 = 14.
constexpr std::string_view kGamePlay =
    R"(<p>On your turn the dice are rolled for you. Cover numbers whose sum equals the sum of
both dice: press the tiles to lower them (press a lowered tile again to lift it), then
press <b>Roll Dice</b>. The tiles are shut and the dice are rolled again. Keep going until
no set of open numbers adds up to the roll.</p>
<p><b>An example.</b> You roll a 4 and a 5, which make 9. With every number open you may
cover any one of these:</p>
<table cellspacing="2" cellpadding="3">
<tr><td>9</td><td>1 and 8</td><td>2 and 7</td><td>3 and 6</td></tr>
<tr><td>4 and 5</td><td>1, 2 and 6</td><td>1, 3 and 5</td><td>2, 3 and 4</td></tr>
</table>
<p>After your turn you receive points equal to the numbers still exposed: if 1, 4 and 9
are exposed, you receive 1 + 4 + 9 = 14 points. Shut every number and you score
nothing at all.</p>
<p>A <b>round</b> is every player taking one turn. The lowest score of the round
receives one mark (players who tie for it each receive one). The first player to reach
the number of marks set by the host, alone, wins the game.</p>
<p>Choose <i>Options &rsaquo; Just Watch</i> to let the computer play your seat while you
watch.</p>
<p><b>From the keyboard.</b> Press Escape in the chat line, or click the board, and the
keys play: on your turn 1 to 9 press the tiles and Enter or Space presses <b>Roll
Dice</b>. Any other key you type on the board starts a chat line.</p>
<p><b>Expert Vodu.</b> The host may tick <i>Expert Vodu</i> in the game options: the
computer then plays the best possible move for every roll, aiming for the fewest points,
or, once a lower score stands in the round, for the best chance of matching it.</p>
)";

// The 3-to-10 range in this text is a literal. It repeats the marks range the game options window
// offers and does not read it.
constexpr std::string_view kScoring =
    R"(<p>You get one point for every box still exposed at the end of your turn, counted by its
number: 1, 4 and 9 left open score 14. Fewer points are better.</p>
<p>The lowest score of a round gains one mark; when several players tie for the lowest
score, each of them gains a mark.</p>
<p>The first player to reach the number of marks set by the host wins the game. The host
chooses it, from 3 to 10, when starting the game.</p>
<p><b>Your tally.</b> <i>View &rsaquo; View Tally</i> keeps your results across games:
your own totals, and your record against each opponent you tick under
<i>Players In Current Game</i>, in total and in this session.</p>
)";

// The newest entry is the release this program is.
constexpr std::string_view kHistory = R"(<h2>History</h2>
<p><b>)" PELLAMY_RELEASE R"(</b></p>
<ul>
<li>The tally window: follow your opponents and see your record against each, in total and
for this session.</li>
<li>This help file, the about window and the manual; the brand banner below the board
opens the manual.</li>
<li>Pellamy is free software under the GNU General Public License.</li>
</ul>
<p><b>1.0.2.2</b></p>
<ul>
<li>The spy list: see who watches the table; the host may remove a spectator.</li>
<li>The game options window: play to 3 to 10 marks, remembered between runs.</li>
<li><code>pellamy-host</code>, a table without a window, and <code>pellamy-tally</code>.</li>
</ul>
<p><b>1.0.2.1</b></p>
<ul>
<li>Chat colours, text sizes and Quick Instructions (Ctrl+I).</li>
<li>The tally file is written whole or not at all; a damaged one is kept aside.</li>
</ul>
<p><b>1.0.2.0</b></p>
<ul>
<li>Up to six players and three spectators at one table; Vodu plays every free seat 2.</li>
</ul>
)";

// Only the notice; the help window appends the full licence text to the page whose tag is
// kLicensePage.
constexpr std::string_view kLicense =
    R"(<p>Pellamy is free software: you can redistribute it and/or modify it under the terms of
the GNU General Public License as published by the Free Software Foundation, either
version 3 of the License, or (at your option) any later version.</p>
<p>Pellamy is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY;
without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR
PURPOSE. See the GNU General Public License below for more details.</p>
)";

// Each entry holds a tag, the button caption and the page text. The tags run 2 to 6 and must stay
// distinct, because they make the object names "memoN" and "SelButtonN" that Thelp looks up and
// currentPage returns. The list order is the order of the buttons.
constexpr std::array<HelpPage, 5> kPages = {{
    {2, "Connecting", kConnecting},
    {3, "Game Play", kGamePlay},
    {4, "Scoring", kScoring},
    {5, "Documentation", kHistory},
    {6, "License", kLicense},
}};

} // namespace

// Returns a reference to the one static array, which lasts for the whole run, so callers may keep
// the string views it holds.
const std::array<HelpPage, 5>& helpPages() {
    return kPages;
}

} // namespace pellamy::windows
