/*
 * Builds the board's Qt widgets at the layout's places and keeps them in step with TableModel. The
 * constructor builds the seat rows, dice panel, tiles and footer once, then refresh() copies the
 * model's state into them. Each input path (tile press, roll, seat menu) asks the model first and
 * calls refresh() after. refresh() compares against what it last showed (faces, slide counts,
 * marks rows), so pictures are rebuilt and tile animations started only on change. An event filter
 * on the board panel re-centres the table and repaints the wood when the panel resizes, and
 * fitNames shortens players' names so texts fit their labels.
 */
#include "client/table_view.h"

#include "client/board_pictures.h"
#include "client/t_animated.h"
#include "client/table_layout.h"
#include "client/table_model.h"
#include "look/message_box.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace pellamy::client {

namespace {

namespace L = layout;

// A picture that acts as a button: the pressed state sinks it by one pixel.
class ImageButton : public QAbstractButton {
public:
    ImageButton(QWidget* parent, const QImage& picture, const QString& text)
        : QAbstractButton(parent), picture_(picture) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // With no focus policy, pressing the picture never takes keyboard focus.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int sink = isDown() ? 1 : 0;
        // The picture is drawn at the widget's own size, so a pressed picture shifts one pixel
        // right and down and its last row and column fall outside.
        painter.drawImage(QRect(sink, sink, width(), height()), picture_);
    }

private:
    QImage picture_;
};

// Dark text: the seat card, the status strip and the footer sit on light wood and parchment.
const QColor kText(0x24, 0x17, 0x0c);
const QColor kCaption(0x5a, 0x3b, 0x1e);
// Light text on the green felt of the dice tray.
const QColor kOnFelt(0xf6, 0xea, 0xc6);

// Stands over a lowered tile, whose cover is down but not yet shut by the host: a brass
// rim and a glint on the cover, so a choice still open to change never looks like a tile
// shut for the rest of the turn.
class LoweredMark : public QWidget {
public:
    // Ignores the mouse, so a click on a lowered tile reaches the tile beneath.
    explicit LoweredMark(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A faint gold wash inset 3 pixels, then a 3-pixel rim drawn 1.5 pixels in so its whole
        // width stays inside the widget.
        painter.fillRect(rect().adjusted(3, 3, -3, -3), QColor(0xff, 0xe0, 0x8a, 70));
        painter.setPen(QPen(QColor(0xf2, 0xc2, 0x3a), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
};

QFont arial(int pixels, bool bold) {
    QFont font("Arial");
    // Sizes are in pixels so the text matches the pixel layout whatever the screen's DPI.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, const QFont& font,
              const QColor& colour) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // Names come from other players: "<b>Max</b>" is a name, never markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

QLabel* image(QWidget* parent, const QString& name, const QImage& picture, int left, int top) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setPixmap(QPixmap::fromImage(picture));
    // Sized to the picture, so callers give only the top-left corner.
    l->setGeometry(left, top, picture.width(), picture.height());
    return l;
}

// The names in `text` cut, each after at most `keep` letters, with an ellipsis.
QString cutNames(const QString& text, const std::vector<std::pair<int, int>>& spans, int keep) {
    // spans must be in ascending order and must not overlap, as fitNames builds them; the text
    // between them is copied unchanged. Example: "ANNABEL'S TURN." with span (0, 7) and keep 3
    // gives "ANN…'S TURN.".
    QString out;
    int from = 0;
    for (const auto& [start, length] : spans) {
        out += text.mid(from, start - from);
        const QString name = text.mid(start, length);
        // Cut between letters as a reader sees them, never inside one.
        QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, name);
        int end = 0;
        // Stops after keep letters or at the name's end. A name of at most keep letters ends at
        // its full length and gets no ellipsis.
        for (int n = 0; n < keep && letters.toNextBoundary() > 0; ++n)
            end = letters.position();
        out += end < name.size() ? name.left(end) + QChar(0x2026) : name;
        from = start + length;
    }
    return out + text.mid(from);
}

} // namespace

QString fitNames(const QString& text, const QStringList& names, const QFontMetrics& metrics,
                 int width) {
    // Text that already fits comes back unchanged.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Where the names stand in the text, longer names first so that "Anna" is not taken
    // for "Ann"; a status line holds them in capitals.
    QStringList forms;
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        forms << name;
        // Raises a to z only, as upperCase does for the status line, so the capital form matches
        // what the model wrote.
        QString capitals = name;
        for (QChar& c : capitals)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - u'a' + u'A');
        forms << capitals;
    }
    std::sort(forms.begin(), forms.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Characters already taken by a longer name, so each is looked at once per form.
    std::vector<bool> taken(static_cast<std::size_t>(text.size()), false);
    std::vector<std::pair<int, int>> spans;
    for (const QString& form : forms) {
        // A match touching any character a longer form already took is skipped, so "ANN" inside a
        // found "ANNABEL" does not become a second span.
        for (int at = text.indexOf(form); at >= 0; at = text.indexOf(form, at + 1)) {
            const auto first = taken.begin() + at;
            if (std::find(first, first + form.size(), true) != first + form.size())
                continue;
            std::fill(first, first + form.size(), true);
            spans.emplace_back(at, form.size());
        }
    }
    // Sorted by start, the order cutNames needs.
    std::sort(spans.begin(), spans.end());
    int longest = 0;
    for (const auto& span : spans)
        longest = std::max(longest, span.second);
    // The most letters every name may keep: fewer letters never make the text wider, so
    // the answer is found by halving, each try one pass over the text.
    int fits = 0;
    // keep runs from 1 to longest - 1, since keeping longest letters cuts nothing. Example: with
    // longest 8 the first try is 4, then 6 if 4 fits or 2 if not.
    for (int low = 1, high = longest - 1; low <= high;) {
        const int keep = low + (high - low) / 2;
        if (metrics.horizontalAdvance(cutNames(text, spans, keep)) <= width) {
            fits = keep;
            low = keep + 1;
        } else {
            high = keep - 1;
        }
    }
    // With no names in the text, or no cut short enough, the text is cut at its right end instead.
    if (fits > 0)
        return cutNames(text, spans, fits);
    return metrics.elidedText(text, Qt::ElideRight, width);
}

namespace {

// Shows `text` cut to the label's width; a label that had to cut shows the whole text as
// its tooltip, as plain text.
void showFitted(QLabel* label, const QString& text, const QStringList& names) {
    const QString shown =
        fitNames(text, names, label->fontMetrics(), label->contentsRect().width());
    label->setText(shown);
    // Converted from plain text so that a name's angle brackets show as typed in the tooltip, all
    // on one line.
    label->setToolTip(shown == text ? QString()
                                    : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
}

QPixmap marksPicture(const std::vector<int>& glyphs) {
    // A row without marks is no picture at all: a painter cannot begin on an empty one.
    if (glyphs.empty())
        return {};
    // Each mark takes 11 pixels of a row 15 pixels high: 3 glyphs make a 33 by 15 picture.
    QPixmap row(L::kMarkWidth * static_cast<int>(glyphs.size()), L::kMarkHeight);
    // Transparent so the wood shows around the glyph shapes.
    row.fill(Qt::transparent);
    QPainter painter(&row);
    for (std::size_t p = 0; p < glyphs.size(); ++p)
        painter.drawImage(L::kMarkWidth * static_cast<int>(p), 0, pictures::mark(glyphs[p]));
    return row;
}

} // namespace

// With the panel as its parent, the view is destroyed with the panel.
TableView::TableView(QWidget* panel_board, TableModel& model, int tileInterval)
    : QObject(panel_board), board_(panel_board), table_(new QWidget(panel_board)), model_(model) {
    // The table keeps its design size; a larger panel gets wood around it, not a
    // stretched table.
    table_->setObjectName("panel_table");
    table_->setGeometry(0, 0, L::kBoardWidth, L::kTableHeight);
    // A panel not shown yet is dressed by the resize its showing (or grabbing) sends, at
    // its final size: dressing it at its design size first would cost a board picture
    // that is thrown away at once.
    if (!board_->testAttribute(Qt::WA_PendingResizeEvent))
        dressBoard();
    // The wood is the panel's window brush, painted by auto fill.
    board_->setAutoFillBackground(true);
    // Every later resize of the panel re-dresses it through eventFilter.
    board_->installEventFilter(this);

    buildSeatRows();
    buildDicePanel();
    buildTiles(tileInterval);
    buildFooter();
    // Shows the model's state from the start, before any message arrives.
    refresh();
}

void TableView::dressBoard() {
    // Centred in the width it is given; any height beyond the table's is the chat's.
    const int left = std::max(0, (board_->width() - L::kBoardWidth) / 2);
    table_->move(left, 0);
    QPalette palette = board_->palette();
    // The wood picture is made for the panel's full size and the table's offset, and set as the
    // window brush.
    palette.setBrush(QPalette::Window, QPixmap::fromImage(pictures::boardAt(board_->size(), left)));
    board_->setPalette(palette);
}

bool TableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == board_ && event->type() == QEvent::Resize)
        dressBoard();
    // Passes the event on, so the panel still gets its resize.
    return QObject::eventFilter(watched, event);
}

void TableView::buildSeatRows() {
    const QFont nameFont = arial(13, true);
    // One caption serves all seat rows.
    auto* caption = label(table_, "label_roundscore", "Round Score", arial(9, true), kCaption);
    caption->move(L::kRoundScoreCaptionLeft, L::kRoundScoreCaptionTop);
    caption->adjustSize();

    // One menu serves all six name labels. openSeatMenu enables the items by index, so the actions
    // must stay in this order.
    seatMenu_ = new QMenu(board_);
    seatMenu_->setObjectName("popup_kick");
    QAction* remove = seatMenu_->addAction("Remove From Game");
    remove->setObjectName("RemoveFromGame1");
    QAction* setWatch = seatMenu_->addAction("Set to Just Watch");
    setWatch->setObjectName("SettoJustWatch1");
    QAction* unsetWatch = seatMenu_->addAction("Unset Just Watch");
    unsetWatch->setObjectName("UnsetJustWatch1");
    // Each item acts on the seat remembered when the menu opened, then refreshes the board.
    connect(remove, &QAction::triggered, this, [this] {
        model_.kicking(model_.seatMenuTarget());
        refresh();
    });
    connect(setWatch, &QAction::triggered, this, [this] {
        model_.SettoJustWatch1Click();
        refresh();
    });
    connect(unsetWatch, &QAction::triggered, this, [this] {
        model_.UnsetJustWatch1Click();
        refresh();
    });

    for (int seat = 1; seat <= 6; ++seat) {
        const auto s = static_cast<std::size_t>(seat);
        const QString n = QString::number(seat);
        QLabel* name = label(table_, "label_playername" + n, "<Waiting>", nameFont, kText);
        name->setGeometry(L::kNameLeft, L::kSeatTop[s], L::kNameWidth, L::kNameHeight);
        // The seat number rides on the label as its tag property.
        name->setProperty("tag", seat);
        // A right-click opens the seat menu at the click point, mapped to screen coordinates.
        name->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            name, &QLabel::customContextMenuRequested, this,
            [this, seat, name](const QPoint& at) { openSeatMenu(seat, name->mapToGlobal(at)); });
        names_[s] = name;

        QLabel* score = label(table_, "label_score" + n, "0", nameFont, kText);
        score->move(L::kScoreLeft, L::kSeatTop[s]);
        score->adjustSize();
        scores_[s] = score;

        QLabel* marksCaption = label(table_, "", "Marks:", arial(10, false), kCaption);
        marksCaption->move(L::kMarksCaptionLeft, L::kMarksCaptionTop[s]);
        marksCaption->adjustSize();

        marks_[s] = new QLabel(table_);
        marks_[s]->setObjectName("image_points" + n);
        marks_[s]->setTextFormat(Qt::PlainText);
        // Width 0 until refresh sizes the label to the seat's marks.
        marks_[s]->setGeometry(L::kMarksRowLeft, L::kMarksRowTop[s], 0, L::kMarkHeight);

        // The eyes sit 3 pixels below the top of the seat's marks row.
        eyes_[s] = image(table_, "image_eyes" + n, pictures::eyes(), L::kEyesLeft,
                         L::kMarksRowTop[s] + L::kEyesBelowMarksTop);
    }
    // The turn marker starts at seat 1; refresh moves it to the model's turn seat.
    turn_ = image(table_, "image_Turn", pictures::turn(), L::kTurnLeft, L::kSeatTop[1]);
}

void TableView::buildDicePanel() {
    // The dice, total, status line and buttons are children of the dice panel, so their positions
    // are inside it, as the model's dice positions are.
    dicePanel_ = image(table_, "panel_dicepanel", pictures::dicePanel(), L::kDicePanelLeft,
                       L::kDicePanelTop);
    for (int n = 1; n <= 2; ++n) {
        const auto d = static_cast<std::size_t>(n);
        dice_[d] = image(dicePanel_, QString("dice%1").arg(n), pictures::die(0), L::kDieRestLeft[d],
                         L::kDieRestTop);
        // Matches the blank picture just set, so refresh swaps a face only when the model's
        // differs.
        facesShown_[d] = 0;
    }
    // The total stands on the felt to the right of where the dice land.
    diceTotal_ = label(dicePanel_, "label_dicetotal", "", arial(26, true), kOnFelt);
    diceTotal_->setGeometry(L::kDiceTotalLeft, L::kDiceTotalTop, L::kDiceTotalWidth,
                            L::kDiceTotalHeight);
    diceTotal_->setAlignment(Qt::AlignCenter);
    diceTotal_->setAccessibleName("Dice total");

    status_ = label(dicePanel_, "label_status", "", arial(13, true), kText);
    status_->setGeometry(L::kStatusLeft, L::kStatusTop, L::kStatusWidth, 17);
    status_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Roll and start share one place; refresh shows whichever the model asks for.
    roll_ = new ImageButton(dicePanel_, pictures::buttonRoll(), "Roll Dice");
    roll_->setObjectName("button_roll");
    roll_->setGeometry(L::kButtonLeft, L::kButtonTop, L::kButtonWidth, L::kButtonHeight);
    connect(roll_, &QAbstractButton::clicked, this, [this] {
        model_.button_rollClick();
        refresh();
    });
    roll_->setAccessibleName("Roll Dice");
    start_ = new ImageButton(dicePanel_, pictures::buttonStart(), "Start Game");
    start_->setObjectName("button_start");
    start_->setGeometry(L::kButtonLeft, L::kButtonTop, L::kButtonWidth, L::kButtonHeight);
    // Start goes to the view's own handler, which decides whether the options window may open.
    connect(start_, &QAbstractButton::clicked, this, &TableView::button_startClick);

    winner_ = new QWidget(table_);
    winner_->setObjectName("panel_winner");
    winner_->setGeometry(L::kWinnerLeft, L::kWinnerTop, L::kWinnerWidth, L::kWinnerHeight);
    winner_->setAttribute(Qt::WA_StyledBackground);
    winner_->setStyleSheet("#panel_winner { border: 2px solid #d4a82a; border-radius: 7px;"
                           " background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                           " stop:0 #7a1a14, stop:1 #3e0a08); }");
    const QFont winnerFont = arial(24, true);
    // A dark copy 2 pixels right and 1 down, created before the gold one so it stacks beneath it
    // as a shadow.
    winner2_ = label(winner_, "label_winner2", "", winnerFont, QColor(0x14, 0x04, 0x02));
    winner2_->setGeometry(2, 1, L::kWinnerWidth, L::kWinnerHeight);
    winner2_->setAlignment(Qt::AlignCenter);
    winner1_ = label(winner_, "label_winner1", "", winnerFont, QColor(0xff, 0xd7, 0x4a));
    winner1_->setGeometry(0, 0, L::kWinnerWidth, L::kWinnerHeight);
    winner1_->setAlignment(Qt::AlignCenter);
}

void TableView::buildTiles(int tileInterval) {
    auto* tilesBoard = image(table_, "image_tilesboard", pictures::tilesBoard(), L::kTilesBoardLeft,
                             L::kTilesBoardTop);
    // Sent beneath the tiles, which are created after it.
    tilesBoard->lower();
    for (int n = 1; n <= 9; ++n) {
        const auto t = static_cast<std::size_t>(n);
        auto* tile = new TAnimated(table_);
        tile->setObjectName(QString("number_%1").arg(n));
        tile->setProperty("tag", n);
        tile->setCursor(Qt::PointingHandCursor);
        tile->move(L::kTileLeft[t], L::kTileTop);
        // Takes its width from the layout and keeps the tile's current height.
        tile->resize(L::kTileWidth, tile->height());
        tile->setInterval(tileInterval);
        tile->setFrameCount(L::kTileFrames);
        tile->setLoop(false);
        tile->setBitMap(pictures::tileStrip(n));
        const Tile& state = model_.tile(n);
        // A tile already down starts at its last frame, any other at its first. The slide count is
        // recorded so refresh does not animate this starting state.
        tile->setFrame(state.down ? L::kTileFrames - 1 : 0);
        slidesShown_[t] = state.slides;
        // A press on the tile goes through pressTile, which asks the model and then refreshes.
        connect(tile, &TAnimated::mouseDown, this, [this, n] { pressTile(n); });
        tile->setAccessibleName(QString("Tile %1").arg(n));
        tiles_[t] = tile;

        // Created after the tile with the same geometry, so it stands over it; hidden until the
        // tile is lowered.
        auto* lowered = new LoweredMark(table_);
        lowered->setObjectName(QString("mark_lowered%1").arg(n));
        lowered->setGeometry(tile->geometry());
        lowered->hide();
        lowered_[t] = lowered;
    }
}

void TableView::buildFooter() {
    const QFont footer = arial(12, true);
    pointsToWin_ = label(table_, "label_pointstowin", "", footer, kText);
    pointsToWin_->setGeometry(L::kPointsToWinLeft, L::kPointsToWinTop, L::kPointsToWinWidth,
                              L::kFooterHeight);
    rounds_ = label(table_, "label_rounds", "", footer, kText);
    rounds_->setGeometry(L::kRoundsLeft, L::kRoundsTop, L::kRoundsWidth, L::kFooterHeight);
    rounds_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The brand picture is a text-less button whose click emits brandClicked.
    auto* brand = new ImageButton(table_, pictures::brand(), "");
    brand->setObjectName("Image1");
    brand->setGeometry(L::kBrandLeft, L::kBrandTop, L::kBrandWidth, L::kBrandHeight);
    connect(brand, &QAbstractButton::clicked, this, &TableView::brandClicked);
}

// Copies the model's current state into every widget. Text labels are set on each call; pictures
// and tile animations change only when their inputs changed.
void TableView::refresh() {
    const ClientState& state = model_.state();
    for (int seat = 1; seat <= 6; ++seat) {
        const auto s = static_cast<std::size_t>(seat);
        const SeatRow& row = state.seats[s];
        // With no names given, a name too wide for its label is cut at its right end.
        showFitted(names_[s], QString::fromStdString(row.name), {});
        // The name and score show only for a seat the model marks as shown.
        names_[s]->setVisible(row.shown);
        scores_[s]->setText(QString::number(row.score));
        scores_[s]->adjustSize();
        scores_[s]->setVisible(row.shown);
        eyes_[s]->setVisible(row.watching);
        const std::vector<int>& glyphs = model_.marksRow(seat);
        // The marks picture is rebuilt only when the glyph row changed.
        if (glyphs != marksShown_[s]) {
            marks_[s]->setPixmap(marksPicture(glyphs));
            marks_[s]->resize(L::kMarkWidth * static_cast<int>(glyphs.size()), L::kMarkHeight);
            marksShown_[s] = glyphs;
        }
    }
    // The marker moves to the top of the model's turn seat row.
    turn_->move(L::kTurnLeft, L::kSeatTop[static_cast<std::size_t>(model_.turnMarkerSeat())]);

    for (int n = 1; n <= 2; ++n) {
        const auto d = static_cast<std::size_t>(n);
        const Die& die = model_.die(n);
        if (die.face != facesShown_[d]) {
            dice_[d]->setPixmap(QPixmap::fromImage(pictures::die(die.face)));
            facesShown_[d] = die.face;
        }
        // The dice's position is set on every refresh, since createdice and nomoves move dice
        // without changing their faces.
        dice_[d]->move(die.left, die.top);
    }
    QStringList seated;
    for (int seat = 1; seat <= 6; ++seat)
        seated << QString::fromStdString(state.seats[static_cast<std::size_t>(seat)].name);
    // The status line may hold any seated player's name, so all six are passed for cutting.
    showFitted(status_, QString::fromStdString(model_.status()), seated);
    roll_->setVisible(model_.rollVisible());
    start_->setVisible(model_.startVisible());
    // Both winner layers get the same cut text, so the shadow stays under the letters.
    showFitted(winner1_, QString::fromStdString(model_.winnerText()), seated);
    showFitted(winner2_, QString::fromStdString(model_.winnerText()), seated);
    winner_->setVisible(model_.winnerVisible());
    // Kept above the dice panel and tiles it overlaps.
    winner_->raise();

    for (int n = 1; n <= 9; ++n) {
        const auto t = static_cast<std::size_t>(n);
        const Tile& state = model_.tile(n);
        // A tile animates only when its slide count moved since the last refresh.
        if (state.slides == slidesShown_[t])
            continue;
        slidesShown_[t] = state.slides;
        // A tile still sliding keeps its timer: the start frame shows at once and the
        // new direction takes over from the next step.
        TAnimated* tile = tiles_[t];
        // Going down plays the frames forward from 0; going up plays them backward from the last
        // frame.
        tile->setReverse(!state.down);
        tile->setFrame(state.down ? 0 : L::kTileFrames - 1);
        tile->setPlay(true);
    }
    for (int n = 1; n <= 9; ++n) {
        QWidget* mark = lowered_[static_cast<std::size_t>(n)];
        // The mark shows only while its tile is lowered, and is raised each time so it stays above
        // the tile.
        mark->setVisible(model_.tile(n).state == 'd');
        mark->raise();
    }
    diceTotal_->setText(QString::fromStdString(model_.diceTotalText()));

    pointsToWin_->setText(QString::fromStdString(model_.pointsToWinText()));
    rounds_->setText(QString::fromStdString(model_.roundsText()));
    describeForScreenReaders();
}

void TableView::openSeatMenu(int seat, const QPoint& where) {
    // The model remembers the seat before the menu shows, so the item picked acts on that seat.
    const SeatMenu menu = model_.label_playername1ContextPopup(seat);
    const QList<QAction*> actions = seatMenu_->actions();
    actions[0]->setEnabled(menu.removeFromGame);
    actions[1]->setEnabled(menu.setToJustWatch);
    actions[2]->setEnabled(menu.unsetJustWatch);
    // popup returns at once; the choice arrives through the actions' triggered signals.
    seatMenu_->popup(where);
}

void TableView::button_startClick() {
    // A player who is not logged in is told so instead of getting the options window.
    if (model_.button_startClick())
        emit gameOptionsRequested();
    else
        look::tell(QMessageBox::Information, "You are not connected", board_);
}

void TableView::pressTile(int n) {
    model_.number_1MouseDown(n);
    refresh();
}

void TableView::pressRoll() {
    // Clicks only when the roll button is visible on the board, so a call while it is hidden does
    // nothing. click() runs the same connection as a mouse click.
    if (roll_->isVisibleTo(board_))
        roll_->click();
}

// Keeps the tiles' and roll button's accessible descriptions in step with the model's tile states.
void TableView::describeForScreenReaders() {
    QStringList lowered;
    for (int n = 1; n <= 9; ++n) {
        const char state = model_.tile(n).state;
        // 'o' reads as shut, 'd' as lowered, and any other letter as open.
        const QString said = state == 'o' ? "shut" : state == 'd' ? "lowered" : "open";
        if (state == 'd')
            lowered << QString::number(n);
        TAnimated* tile = tiles_[static_cast<std::size_t>(n)];
        // Setting a description tells a screen reader it changed, so set only changes.
        if (tile->accessibleDescription() != said)
            tile->setAccessibleDescription(said);
    }
    // The roll button's description names the lowered tiles: tiles 2 and 5 give "Covers the
    // lowered tiles 2, 5".
    const QString rollSaid = lowered.isEmpty()
                                 ? QString("Covers the lowered tiles; none is lowered")
                                 : "Covers the lowered tiles " + lowered.join(", ");
    if (roll_->accessibleDescription() != rollSaid)
        roll_->setAccessibleDescription(rollSaid);
}

} // namespace pellamy::client
