/*
 * Builds the game options window: a stepper for the marks to win, two checkboxes that stay hidden
 * until asked for, and a Start button. The stepper's changes leave as playtoscoreChanged and the
 * checkboxes' clicks as their own signals. Start sends the start request through the client output
 * with the player's name from the client state and then hides the window. Showing or hiding a
 * checkbox resizes the window to its new content.
 */
#include "windows/gamestart_form.h"

#include "client/client_state.h"
#include "platform/router_rules.h"
#include "windows/side_window_rules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pellamy::windows {

namespace {

// The stepper: its number can be stepped but not typed.
class MarksStepper : public QSpinBox {
public:
    // The read-only field lets the number change only by stepping, so it always stays within the
    // stepper's range. The object name lets the field be found by name.
    explicit MarksStepper(QWidget* parent) : QSpinBox(parent) {
        lineEdit()->setObjectName("edit_playtoscore");
        lineEdit()->setReadOnly(true);
    }
    QLineEdit* edit() const { return lineEdit(); }
};

} // namespace

Tgamestart::Tgamestart(const client::ClientState& state, client::ClientOutput& out, QWidget* parent)
    : look::SideWindow(parent, Qt::Tool), state_(state), out_(out) {
    setObjectName("Tgamestart");
    setWindowTitle("Pellamy - Game Start");
    QLabel* title = caption("Game Options", this, 16);
    title->setAlignment(Qt::AlignCenter);

    auto* stepper = new MarksStepper(this);
    stepper->setObjectName("UpDown1");
    // Wrapping is off, so stepping up at the top of the range stays at the top.
    stepper->setRange(kFewestMarks, kMostMarks);
    stepper->setWrapping(false);
    stepper->setValue(kDefaultMarks);
    stepper->setAlignment(Qt::AlignCenter);
    stepper->setFixedWidth(56);
    stepper_ = stepper;
    edit_ = stepper->edit();
    // valueChanged fires for setValue as well, so setPlaytoscore and loadPlaytoscore also emit
    // playtoscoreChanged when the number actually changes.
    connect(stepper, &QSpinBox::valueChanged, this, &Tgamestart::playtoscoreChanged);

    QLabel* playTo = caption("Play to", this, 13);
    QLabel* marks = caption("Marks", this, 13);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(playTo);
    row->addWidget(stepper);
    row->addWidget(marks);
    row->addStretch();

    expert_ = new QCheckBox("Expert Vodu", this);
    expert_->setObjectName("check_expertbot");
    expert_->setToolTip("Vodu plays the best possible moves instead of its usual ones");
    QFont captionFont = playTo->font(); // on the wood, like the captions beside it
    expert_->setFont(captionFont);
    expert_->hide();
    // clicked fires only on a user action, not on setChecked. That is why setExpertbot and
    // setOpenRouterPort emit nothing outward.
    connect(expert_, &QCheckBox::clicked, this, &Tgamestart::expertbotChosen);

    router_ = new QCheckBox(platform::kOpenRouterPortText, this);
    router_->setObjectName("check_openrouterport");
    router_->setToolTip("Your router forwards the table's port while the table is open; the "
                        "Host or Join window shows the public link to send");
    router_->setFont(captionFont);
    router_->hide();
    connect(router_, &QCheckBox::clicked, this, &Tgamestart::openRouterPortChosen);

    start_ = new QPushButton("Start Game", this);
    start_->setObjectName("button_start");
    start_->setDefault(true);
    connect(start_, &QPushButton::clicked, this, &Tgamestart::button_startClick);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(12);
    column->addWidget(title);
    column->addLayout(row);
    column->addWidget(expert_, 0, Qt::AlignHCenter);
    column->addWidget(router_, 0, Qt::AlignHCenter);
    column->addWidget(start_, 0, Qt::AlignHCenter);
    // The height follows the layout, and the width is the layout's or 240, whichever is larger.
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

int Tgamestart::playtoscore() const {
    return stepper_->value();
}

void Tgamestart::setPlaytoscore(int marks) {
    stepper_->setValue(clampMarks(marks));
}

void Tgamestart::loadPlaytoscore(const std::string& text) {
    // When the stored text cannot be read as marks, the stepper keeps its current number.
    if (std::optional<int> marks = playtoscoreFromText(text))
        stepper_->setValue(*marks);
}

bool Tgamestart::expertbot() const {
    return expert_->isChecked();
}

void Tgamestart::setExpertbot(bool on) {
    expert_->setChecked(on);
}

void Tgamestart::setExpertShown(bool shown) {
    expert_->setVisible(shown);
    // Hiding the box shrinks the fixed size and showing it grows it again. Without the resize the
    // box would be clipped or leave a gap.
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

bool Tgamestart::openRouterPort() const {
    return router_->isChecked();
}

void Tgamestart::setOpenRouterPort(bool on) {
    router_->setChecked(on);
}

void Tgamestart::setRouterShown(bool shown) {
    router_->setVisible(shown);
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

void Tgamestart::button_startClick() {
    // The request carries the number exactly as the field shows it.
    out_.send(startgameMessage(state_.myname, edit_->text().toInt()));
    hide();
}

} // namespace pellamy::windows
