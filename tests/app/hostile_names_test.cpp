// Players from elsewhere choose their own names, markup included: every window of the
// program shows them as the text they are, never as rich text (a picture in the tally
// window, bold in a question).

#include "app/program.h"
#include "program_fixture.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"
#include "windows/tallylist_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace pellamy;

namespace {

// Every message box the program opens: its text and how it shows it. Each is answered No
// (or closed) once it shows.
class BoxRecorder : public QObject {
public:
    BoxRecorder() { qApp->installEventFilter(this); }
    ~BoxRecorder() override { qApp->removeEventFilter(this); }

    struct Seen {
        QString text;
        Qt::TextFormat format;
    };
    std::vector<Seen> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            seen.push_back({box->text(), box->textFormat()});
            QTimer::singleShot(0, box, [box] {
                if (QAbstractButton* no = box->button(QMessageBox::No))
                    no->click();
                else
                    box->reject();
            });
        }
        return false;
    }
};

// A player on another machine who logs in with the name he likes.
class Guest {
public:
    Guest(std::uint16_t port, std::string name) : peer_(port), name_(std::move(name)) {}
    bool logIn() {
        if (!test::waitUntil([&] { return slot() != 0; }))
            return false;
        peer_.sock.Send("CMD_logininfo+" + std::to_string(slot()) + "+1.0.2+" + name_ + "\xff");
        return true;
    }

private:
    int slot() const {
        for (const std::string& m : peer_.messages)
            if (m.rfind("CMD_sendlogininfo+", 0) == 0)
                return std::stoi(m.substr(18));
        return 0;
    }
    test::LoopbackPeer peer_;
    std::string name_;
};

using HostileNames = test::ProgramFixture;

TEST_F(HostileNames, AreTextInEveryLabelAndMessageBoxOfEveryWindow) {
    const std::string picture = "<img src=/usr/share/icons/hicolor/48x48/apps/pellamy.png>";
    const std::string bold = "<b>Bob</b>";
    app::ProgramOptions options = test::quickProgram();
    options.arguments = {"Ann", "127.0.0.1", "true"};
    app::Program program(options);
    program.start();
    const client::ClientState& state = program.chat().state();
    ASSERT_TRUE(test::waitUntil([&] { return state.loggedin; }));

    const std::uint16_t port = program.server().listeningPort();
    Guest first(port, picture);
    ASSERT_TRUE(first.logIn());
    Guest second(port, bold);
    ASSERT_TRUE(second.logIn());
    ASSERT_TRUE(test::waitUntil(
        [&] { return state.seats[2].name == picture && state.seats[3].name == bold; }));

    // Ann follows both in the tally window and looks at the first; unticking him asks
    // whether to delete his tally, by his name.
    BoxRecorder boxes;
    program.chat().findChild<QAction*>("ViewTally1")->trigger();
    windows::Ttallylist& window = program.tallylist();
    ASSERT_TRUE(window.isVisible());
    auto* inGame = window.findChild<QListWidget*>("checklist");
    ASSERT_EQ(inGame->count(), 2);
    for (int i = 0; i < inGame->count(); ++i)
        inGame->item(i)->setCheckState(Qt::Checked);
    auto* tallied = window.findChild<QListWidget*>("listbox_tally");
    ASSERT_TRUE(test::waitUntil([&] { return tallied->count() == 2; }));
    tallied->setCurrentRow(0);
    ASSERT_EQ(window.findChild<QLabel*>("label_hisname")->text().toStdString(), picture + " Wins:");
    tallied->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(test::waitUntil([&] { return !boxes.seen.empty(); }));
    test::settle(50);
    EXPECT_EQ(tallied->item(0)->checkState(), Qt::Checked) << "answered No";

    for (const BoxRecorder::Seen& box : boxes.seen)
        EXPECT_EQ(box.format, Qt::PlainText) << box.text.toStdString();
    EXPECT_TRUE(boxes.seen.front().text.contains(QString::fromStdString(picture)));

    // Every label of every window, whatever it shows now; a side window nobody opened yet
    // is built here, as the first opening would build it, with the names already known.
    program.about();
    program.gamestart();
    program.help();
    program.spylist();
    program.phrases();
    program.download();
    program.connectWindow();
    int shown = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (!label || label->text().isEmpty())
            continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText)
            << label->window()->windowTitle().toStdString() << " / "
            << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    EXPECT_GT(shown, 50) << "the walk saw the labels of the windows";
}

} // namespace
