/*
 * Turns each table message from the host into board state, and turns the local player's board
 * input into requests to the host. registerHandlers binds each command word to one handler. Each
 * handler reads its payload with net::PayloadReader, changes tiles_, dice_, marks_ and the texts,
 * and writes seat data into the shared ClientState; sounds, chat lines and requests leave through
 * ClientOutput. Handlers and input share slideup, slidedown and createdice. Input methods send
 * only while liveTurn() holds: placedice turns it on for the seat whose turn it is, and
 * getnextplayer turns it off.
 */
#include "client/table_model.h"

#include "chat/shown_text.h"
#include "client/table_layout.h"
#include "net/dispatch.h"
#include "net/message.h"
#include "net/payload_reader.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <random>
#include <utility>

namespace pellamy::client {

namespace {

// Tiles are numbered 1 to 9, so index 0 of tiles_ is never used.
constexpr int kTiles = 9;
// What a seat's name holds while nobody sits there; startthegame and the seat menu compare names
// against it.
const std::string kWaiting = "<Waiting>";

// Takes the numbers of a list payload off the front one at a time, so that the items
// before a malformed one have been acted on when it stops the message.
template <class F> void forEachNumber(const std::string& payload, F&& act) {
    // The appended "+@" is a sentinel after the last number. For "3+5" the reader sees "3+5+@",
    // takes 3 and then 5, and the loop ends once only "@" is left.
    const std::string list = payload + "+@";
    net::PayloadReader reader(list);
    while (reader.rest() != "@")
        act(reader.number());
}

std::string marksNeededText(int needed) {
    return "Marks needed to win: " + std::to_string(needed);
}

} // namespace

RandomSource clockRandomSource() {
    // The engine sits behind a shared pointer, so every copy of the returned function draws from
    // one sequence.
    auto engine = std::make_shared<std::mt19937>(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    return [engine](int bound) {
        // A bound of 1 or less gives 0 without touching the engine, so the distribution is never
        // built with its upper end below its lower.
        if (bound <= 1)
            return 0;
        return std::uniform_int_distribution<int>(0, bound - 1)(*engine);
    };
}

// Works byte by byte: the bytes of a multi-byte UTF-8 letter lie outside a to z and pass through
// unchanged.
std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::vector<int> markGlyphs(int count, int needed) {
    std::vector<int> glyphs;
    // No more marks than the board has room for, whatever count a host claims.
    const int shown = std::min(count, kMostMarksShown);
    // Marks from the (needed - 1)th on are green. With needed 3 and count 3 the row is {0, 1, 1};
    // a count of zero or less gives an empty row.
    for (int p = 1; p <= shown; ++p)
        glyphs.push_back(p >= needed - 1 ? 1 : 0);
    return glyphs;
}

TableModel::TableModel(ClientState& state, ClientOutput& out, RandomSource random)
    : state_(state), out_(out), random_(std::move(random)) {
    // The dice start blank at their rest places; clearall then zeroes every seat's score, marks
    // and watching flag.
    for (int n = 1; n <= 2; ++n)
        dice_[static_cast<std::size_t>(n)] = {0, layout::kDieRestLeft[static_cast<std::size_t>(n)],
                                              layout::kDieRestTop};
    clearall();
}

void TableModel::registerHandlers(net::Dispatcher& dispatcher) {
    // Wraps a member handler into the payload callback the dispatcher stores. Each callback keeps
    // this, so the model must outlive the dispatcher's use of them.
    auto bind = [this](void (TableModel::*handler)(const std::string&)) {
        return [this, handler](const std::string& payload) { (this->*handler)(payload); };
    };
    dispatcher.on("CMD_startgame", bind(&TableModel::startthegame));
    dispatcher.on("CMD_nextplayer", bind(&TableModel::getnextplayer));
    dispatcher.on("CMD_winner", bind(&TableModel::winner));
    dispatcher.on("CMD_justwatching", bind(&TableModel::justwatching));
    dispatcher.on("CMD_placedice", bind(&TableModel::placedice));
    dispatcher.on("CMD_slide", bind(&TableModel::slide));
    dispatcher.on("CMD_closeit", bind(&TableModel::closeit));
    dispatcher.on("CMD_notvalid", bind(&TableModel::notvalid));
    dispatcher.on("CMD_scores", bind(&TableModel::scores));
    dispatcher.on("CMD_roundwinner", bind(&TableModel::roundwinner));
    // clearscores takes no payload, so its callback drops the one it is given.
    dispatcher.on("CMD_clearscores", [this](const std::string&) { clearscores(); });
    dispatcher.on("CMD_gamestats", bind(&TableModel::gamestats));
    dispatcher.on("CMD_updatescores", bind(&TableModel::updatescores));
}

// Gives null for numbers outside 1 to 9, and every caller then ignores the request.
Tile* TableModel::tileAt(int n) {
    return n >= 1 && n <= kTiles ? &tiles_[static_cast<std::size_t>(n)] : nullptr;
}

// at() throws for a seat outside the seats array, so callers first check the seat through
// state_.seat.
const std::string& TableModel::nameOf(int seat) const {
    return state_.seats.at(static_cast<std::size_t>(seat)).name;
}

std::string TableModel::diceTotalText() const {
    const int total = dice_[1].face + dice_[2].face;
    // Empty unless this turn's dice are on the felt and both show a face. Example: faces 3 and 4
    // with tiles 1 and 3 lowered give "4 of 7"; with none lowered the text is "7".
    if (!diceThrown_ || dice_[1].face == 0 || dice_[2].face == 0)
        return {};
    int lowered = 0;
    for (int n = 1; n <= kTiles; ++n)
        if (tiles_[static_cast<std::size_t>(n)].state == 'd')
            lowered += n;
    if (lowered == 0)
        return std::to_string(total);
    return std::to_string(lowered) + " of " + std::to_string(total);
}

void TableModel::setOptionsMarks(int marks) {
    // Once a game has been announced, the label tells that game's number.
    if (!marksAnnounced_)
        pointsToWinText_ = marksNeededText(marks);
}

std::string TableModel::roundsText() const {
    return "Rounds Played: " + std::to_string(rounds_);
}

// ---- tile and dice operations ----

void TableModel::slideup(int tile) {
    // The view compares slide counts, not state letters, so even a slide to the state a tile
    // already has animates again.
    Tile* t = tileAt(tile);
    if (!t)
        return;
    t->state = 'u';
    t->down = false;
    ++t->slides;
    out_.playsound(GameSound::Slide);
}

void TableModel::slidedown(int tile) {
    Tile* t = tileAt(tile);
    if (!t)
        return;
    // Like slideup but with 'd' and down set; closeit overwrites this 'd' with 'o' straight after.
    t->state = 'd';
    t->down = true;
    ++t->slides;
    out_.playsound(GameSound::Slide);
}

void TableModel::createdice(int die, int face) {
    // Only the two dice have a place on the board, and only faces 0 to 6 have a picture.
    if (die < 1 || die > 2 || face < 0 || face > 6)
        return;
    Die& d = dice_[static_cast<std::size_t>(die)];
    d.face = face;
    // die is 1 or 2 here, so column is 3 or 4 and left is 0..9 + 72 * column - 64: die 1 lands at
    // 152 to 161, die 2 at 224 to 233.
    const int column = die <= 5 ? die + 2 : 3;
    d.left = random_(10) + (layout::kDicePanelWidth / 7) * column - 64;
    // band is 121 - 85 = 36, so top runs from 15 to 50.
    const int band = layout::kDicePanelHeight - 85;
    int top = 15 + random_(band);
    // A thrown die always moves vertically; a stuck random source must not hang the board.
    for (int tries = 0; top == d.top && tries < 64; ++tries)
        top = 15 + random_(band);
    // If all 64 draws matched the old top, the die steps one place down the band and wraps: an old
    // top of 50 becomes 15.
    if (top == d.top)
        top = 15 + (top - 15 + 1) % band;
    d.top = top;
}

void TableModel::clearall() {
    for (int seat = 1; seat <= 6; ++seat) {
        // Dereferences state_.seat for each of seats 1 to 6. Clearing marks_ leaves the view no
        // marks to draw.
        SeatRow& row = *state_.seat(seat);
        row.score = 0;
        row.marks = 0;
        row.watching = false;
        marks_[static_cast<std::size_t>(seat)].clear();
    }
}

void TableModel::drawMarks(int seat) {
    // Rebuilds the seat's glyph row from the seat's marks and pointsToWin_ as they stand now.
    marks_[static_cast<std::size_t>(seat)] = markGlyphs(state_.seat(seat)->marks, pointsToWin_);
}

// ---- table handlers ----

void TableModel::startthegame(const std::string& payload) {
    // Payload: the starter's name, then the marks needed to win.
    net::PayloadReader reader(payload);
    const std::string starter = chat::shownName(reader.field());
    const int needed = reader.number();

    // Resets the table for a new game. The banner and start button hide, rounds restart at 0, the
    // local just-watch check clears, and every seat's score, marks and marks row clear.
    winnerVisible_ = false;
    startVisible_ = false;
    gameRunning_ = true;
    rounds_ = 0;
    justWatchChecked_ = false;
    clearall();

    pointsToWin_ = needed;
    pointsToWinText_ = marksNeededText(needed);
    marksAnnounced_ = true;
    diceThrown_ = false;
    out_.addlinetochat(starter + " has started a game.", kBlue);
    // A second seat still waiting when the game starts goes to the bot, and the bot's greeting
    // goes to chat.
    SeatRow& second = *state_.seat(2);
    if (second.name == kWaiting) {
        second.name = "Vodu";
        out_.addlinetochat("Hi ya, I'm Vodu the Bot!", kBlue);
    }
}

void TableModel::getnextplayer(const std::string& payload) {
    // The whole payload is the seat number. A seat with no row stops the message before anything
    // changes.
    const int seat = net::PayloadReader(payload).restNumber();
    SeatRow* row = state_.seat(seat);
    if (!row)
        return;

    // The new turn has no throw yet, so the local player's input stops and the roll button hides.
    state_.myroll = false;
    rollVisible_ = false;
    // Lowered and shut tiles both come back up, so each turn starts with the board open.
    for (int n = 1; n <= kTiles; ++n) {
        const char letter = tiles_[static_cast<std::size_t>(n)].state;
        if (letter == 'o' || letter == 'd')
            slideup(n);
    }
    state_.turnseat = seat;
    row->shown = true;
    turnMarkerSeat_ = seat;
    status_ =
        row->name == state_.myname ? upperCase("Your Turn.") : upperCase(row->name + "'s turn.");
    // Kept so placedice can put the turn's line back after a refusal.
    turnStatus_ = status_;
    refusalShown_ = false;
    // The last turn's dice stay on the felt until the next throw, but their total is no
    // longer anyone's to make.
    diceThrown_ = false;
}

void TableModel::winner(const std::string& payload) {
    // The payload begins with the winning seat; a seat with no row ends the message.
    net::PayloadReader reader(payload);
    const int seat = reader.number();
    if (!state_.seat(seat))
        return;

    out_.playsound(GameSound::Winner);
    winnerText_ = nameOf(seat) + " has Won the Game!";
    out_.addlinetochat(winnerText_, kBlue);
    winnerVisible_ = true;
    gameRunning_ = false;
    // Only a player with host powers gets the start button back for the next game.
    if (state_.hostPowers())
        startVisible_ = true;
    out_.playsound(GameSound::Gameover);
    // The tally counts a game only when the local player holds a seat from 1 to 6 and a tally is
    // attached.
    if (state_.myseat >= 1 && state_.myseat <= 6 && tally_)
        tally_->addgame(seat == state_.myseat, nameOf(seat));
}

void TableModel::justwatching(const std::string& payload) {
    net::PayloadReader reader(payload);
    const int seat = reader.number();
    // Payload: the seat, then a flag. A flag of "1" means watching; any other flag means playing
    // again.
    const std::string flag = reader.rest();
    SeatRow* row = state_.seat(seat);
    if (!row)
        return;
    const bool watching = flag == "1";
    // Only the local seat moves the just-watch check, which JustWatch1Click reads to choose its
    // request.
    if (seat == state_.myseat)
        justWatchChecked_ = watching;
    out_.addlinetochat(row->name + (watching ? " is just watching" : " now playing again"), kKhaki);
    row->watching = watching;
}

void TableModel::placedice(const std::string& payload) {
    net::PayloadReader reader(payload);
    // Two pairs of die number and face. createdice skips a pair it rejects, and the other pair
    // still lands.
    const int a = reader.number();
    const int b = reader.number();
    const int c = reader.number();
    const int d = reader.number();
    createdice(a, b);
    createdice(c, d);
    diceThrown_ = true;
    // A refused selection is news only until the dice are thrown again.
    if (refusalShown_) {
        status_ = turnStatus_;
        refusalShown_ = false;
    }
    // Only when the turn is the local player's does myroll give input back and the dice sound
    // play.
    if (state_.turnseat == state_.myseat) {
        state_.myroll = true;
        out_.playsound(GameSound::Dice);
    }
}

void TableModel::slide(const std::string& payload) {
    net::PayloadReader reader(payload);
    // Payload: "up" or "down", then the tile. Any other word leaves the tile as it is.
    const std::string direction = reader.field();
    const int tile = reader.number();
    if (direction == "up")
        slideup(tile);
    else if (direction == "down")
        slidedown(tile);
}

void TableModel::closeit(const std::string& payload) {
    // Tiles still open slide down first so they animate closed. Every listed tile, lowered or
    // open, then ends as 'o'.
    forEachNumber(payload, [this](int n) {
        Tile* t = tileAt(n);
        if (!t)
            return;
        if (t->state == 'u')
            slidedown(n);
        t->state = 'o';
    });
}

void TableModel::notvalid(const std::string& payload) {
    // Payload: the seat the refusal is about, then a code. Codes 1 and 2 are handled; any other
    // code changes nothing.
    net::PayloadReader reader(payload);
    const int seat = reader.number();
    const int code = reader.number();
    if (code == 1)
        notsum(seat);
    else if (code == 2)
        nomoves();
}

void TableModel::notsum(int seat) {
    // Only the player who made the selection reads why it was refused, but every board slides the
    // lowered tiles back up.
    if (seat == state_.myseat) {
        status_ = upperCase("The boxes you selected do not equal the sum of the dice");
        refusalShown_ = true;
    }
    for (int n = 1; n <= kTiles; ++n)
        if (tiles_[static_cast<std::size_t>(n)].state == 'd')
            slideup(n);
}

void TableModel::nomoves() {
    // The turn is lost, so no refusal is pending and the dice go back to their rest places.
    status_ = upperCase("Turn Over! There are no valid moves.");
    refusalShown_ = false;
    for (int n = 1; n <= 2; ++n) {
        dice_[static_cast<std::size_t>(n)].left = layout::kDieRestLeft[static_cast<std::size_t>(n)];
        dice_[static_cast<std::size_t>(n)].top = layout::kDieRestTop;
    }
}

void TableModel::scores(const std::string& payload) {
    // Payload: the seat, a left count, then the seat's new score.
    net::PayloadReader reader(payload);
    const int seat = reader.number();
    const int left = reader.number();
    const int score = reader.number();
    SeatRow* row = state_.seat(seat);
    if (!row)
        return;
    row->score = score;
    // A left count of zero sets the "Pellamy!" status and, for the local seat, adds to tally
    // column 3.
    if (left == 0) {
        // The one status text that keeps the name's own letter case.
        status_ = row->name + " Pellamy!";
        refusalShown_ = false;
        if (seat == state_.myseat && tally_)
            tally_->addtomineincrease(3);
    }
}

void TableModel::roundwinner(const std::string& payload) {
    // gained counts every listed seat that has a row, repeats included, and each one adds a mark:
    // "2+2" gives seat 2 two marks but names it once.
    bool mine = false;
    int gained = 0;
    std::string names;
    std::array<bool, 7> named{};
    int namedSeats = 0;
    forEachNumber(payload, [&](int seat) {
        SeatRow* row = state_.seat(seat);
        if (!row)
            return;
        ++gained;
        // Marks stop at the largest int instead of wrapping.
        if (row->marks < std::numeric_limits<int>::max())
            ++row->marks;
        drawMarks(seat);
        if (seat == state_.myseat)
            mine = true;
        // Each seat is named once, so no list a host sends makes the status line longer
        // than six names.
        if (!std::exchange(named[static_cast<std::size_t>(seat)], true))
            names += ++namedSeats == 1 ? row->name : " and " + row->name;
    });
    // A list with no seat on the board changes nothing: no sound plays and no round is counted.
    if (gained == 0)
        return;
    if (mine)
        out_.playsound(GameSound::Wonpoint);
    else if (state_.myseat < 7)
        out_.playsound(GameSound::Nopoint);
    ++rounds_;
    refusalShown_ = false;
    // A lone winner whose name holds " and " reads as several: the text is all there is.
    status_ = upperCase(names + (names.find(" and ") != std::string::npos ? " each gained a Mark."
                                                                          : " gained a Mark."));
}

// Clears scores only; marks and marks rows stay.
void TableModel::clearscores() {
    for (int seat = 1; seat <= 6; ++seat)
        state_.seat(seat)->score = 0;
}

void TableModel::gamestats(const std::string& payload) {
    // Payload: the seat whose turn it is, both faces, then the marks needed to win.
    net::PayloadReader reader(payload);
    const int seat = reader.number();
    const int face1 = reader.number();
    const int face2 = reader.number();
    const int needed = reader.number();
    state_.turnseat = seat;
    // A late arrival's game is under way: a start button waits for its winner.
    gameRunning_ = true;
    startVisible_ = false;
    createdice(1, face1);
    createdice(2, face2);
    // The faces belong to the current turn, so their total shows at once.
    diceThrown_ = true;
    marksAnnounced_ = true;
    pointsToWin_ = needed;
    pointsToWinText_ = marksNeededText(needed);
}

void TableModel::updatescores(const std::string& payload) {
    // Uses the same sentinel as forEachNumber, but reads three numbers at a time: seat, score,
    // marks.
    const std::string list = payload + "+@";
    net::PayloadReader reader(list);
    while (reader.rest() != "@") {
        const int seat = reader.number();
        const int score = reader.number();
        const int marks = reader.number();
        SeatRow* row = state_.seat(seat);
        // A skipped triple has still been read, so the next one starts on its own seat number.
        if (!row || marks < 0)
            continue;
        row->score = score;
        row->marks = marks;
        drawMarks(seat);
    }
}

// ---- board input ----

bool TableModel::liveTurn() const {
    return state_.myseat == state_.turnseat && state_.myroll;
}

std::vector<int> TableModel::loweredTiles() const {
    // Tile numbers come out in ascending order, which is the order sendClosethem writes them.
    std::vector<int> lowered;
    for (int n = 1; n <= kTiles; ++n)
        if (tiles_[static_cast<std::size_t>(n)].state == 'd')
            lowered.push_back(n);
    return lowered;
}

void TableModel::sendClosethem(const std::vector<int>& tiles) {
    // Example: local seat 3 with tiles 2 and 5 lowered sends the payload "3+2+5".
    std::string payload = std::to_string(state_.myseat);
    for (int n : tiles)
        payload += "+" + std::to_string(n);
    out_.send(net::composeRaw("CMD_closethem", payload));
}

void TableModel::number_1MouseDown(int tile) {
    // Outside a live turn nothing happens. On a live turn any click shows the roll button, even a
    // click on a shut tile.
    Tile* t = tileAt(tile);
    if (!t || !liveTurn())
        return;
    rollVisible_ = true;
    if (t->state == 'd') {
        // A lowered tile goes back up and an open one goes down. Each move shows locally first and
        // goes to the host only when logged in.
        slideup(tile);
        if (state_.loggedin)
            out_.send(net::compose("CMD_slide", {state_.myseat, "up", tile, ""}));
    } else if (t->state == 'u') {
        slidedown(tile);
        if (state_.loggedin)
            out_.send(net::compose("CMD_slide", {state_.myseat, "down", tile, ""}));
        for (int n = 1; n <= kTiles; ++n)
            if (tiles_[static_cast<std::size_t>(n)].state == 'u')
                return;
        // The last open tile went down: no roll is left to ask for, so close at once.
        rollVisible_ = false;
        const std::vector<int> lowered = loweredTiles();
        if (state_.loggedin)
            sendClosethem(lowered);
    }
}

void TableModel::button_rollClick() {
    if (!liveTurn())
        return;
    // Hides the button and asks the host to shut the lowered tiles; with none lowered, nothing is
    // sent.
    rollVisible_ = false;
    const std::vector<int> lowered = loweredTiles();
    if (!lowered.empty() && state_.loggedin)
        sendClosethem(lowered);
}

void TableModel::JustWatch1Click() {
    // Asks with 2 to stop watching when the check is set, and with 1 to start otherwise. A local
    // seat of 7 or more sends nothing.
    if (!state_.loggedin || state_.myseat >= 7)
        return;
    out_.send(net::compose("CMD_justwatch", {state_.myseat, justWatchChecked_ ? 2 : 1}));
}

SeatMenu TableModel::label_playername1ContextPopup(int seat) {
    SeatMenu menu;
    // All three items follow host powers. A seat still "<Waiting>" has nobody to remove.
    menu.removeFromGame = menu.setToJustWatch = menu.unsetJustWatch = state_.hostPowers();
    if (const SeatRow* row = state_.seat(seat); row && row->name == kWaiting)
        menu.removeFromGame = false;
    // The clicked seat is kept for whichever item the player picks next.
    menuTarget_ = seat;
    return menu;
}

void TableModel::kicking(int target) {
    // Sends only with host powers and a login; the target goes out as given.
    if (state_.hostPowers() && state_.loggedin)
        out_.send(net::compose("CMD_kickhim", {state_.myseat, target, ""}));
}

// The host lets any of the six seats be handed to the computer, so the menu does too.
void TableModel::SettoJustWatch1Click() {
    // The remembered seat must have a row; 1 asks the host to set it watching.
    if (state_.loggedin && state_.seat(menuTarget_))
        out_.send(net::compose("CMD_justwatch", {menuTarget_, 1}));
}

void TableModel::UnsetJustWatch1Click() {
    // Like SettoJustWatch1Click, but 2 asks the host to clear watching.
    if (state_.loggedin && state_.seat(menuTarget_))
        out_.send(net::compose("CMD_justwatch", {menuTarget_, 2}));
}

} // namespace pellamy::client
