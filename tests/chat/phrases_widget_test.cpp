// The phrase buttons, the sound menu and the phrase editor in the real program: a solo
// table with its own host on a free port, and the settings file in a folder of the test's.

#include "app/board_player.h"
#include "app/program.h"
#include "app/program_fixture.h"
#include "chat/chat_display.h"
#include "chat/chat_entry.h"
#include "chat/phrase_buttons.h"
#include "platform/error_report.h"
#include "support/event_wait.h"
#include "windows/tphrases.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace pellamy;

namespace {

QStringList chatLines(client::Tchat& chat) {
    QStringList lines = chat.mainchat()->toPlainText().split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

class PhrasesTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        previous = platform::setErrorSink(collect());
    }
    void TearDown() override { platform::setErrorSink(previous); }

    platform::ErrorSink collect() {
        return [this](const std::string& e) { errors.push_back(e); };
    }

    // A solo table, logged in under the login name in seat 1.
    std::unique_ptr<app::Program> startSolo() {
        auto program = std::make_unique<app::Program>(test::quickProgram());
        // The program puts its own error box in place; the test takes the errors back
        // (the program hands the sink it found back when it goes).
        platform::setErrorSink(collect());
        program->start();
        EXPECT_TRUE(test::waitUntil([&] { return program->chat().settings().loaded(); }));
        return program;
    }

    QString settingsText() const {
        QFile f(home.filePath("orbecklobby.ini"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    platform::ErrorSink previous;
    std::vector<std::string> errors;
};

} // namespace

TEST_F(PhrasesTest, TheColumnHoldsTenButtonsWithTheirPhrasesAsTooltips) {
    client::Tchat chat({"Ann", "10.0.0.5"});
    chat::PhraseButtons* buttons = chat.phraseButtons();
    for (int n = 1; n <= 10; ++n) {
        chat::PhraseButton* b =
            chat.board()->findChild<chat::PhraseButton*>(QStringLiteral("b_phrase%1").arg(n));
        ASSERT_NE(b, nullptr) << n;
        EXPECT_EQ(b, buttons->button(n));
        EXPECT_EQ(b->geometry(), QRect(1, 301 + 20 * (n - 1), 25, 19)) << n;
    }
    EXPECT_EQ(buttons->button(3)->phrase(), "Nice Try!");
    EXPECT_EQ(buttons->button(10)->phrase(), "/me waves \"Good-Bye\"");
    // Text that looks like markup is shown as it was written.
    buttons->button(4)->setPhrase("<b>bold</b> & co");
    EXPECT_TRUE(buttons->button(4)->toolTip().contains("&lt;b&gt;bold&lt;/b&gt; &amp; co"));
    // The column sits in the margin left of the chat.
    EXPECT_LE(buttons->button(1)->geometry().right(), chat.mainchat()->geometry().left());
}

TEST_F(PhrasesTest, TheSoundButtonOpensTheMenuAtItsLowerRightCorner) {
    client::Tchat chat({"Ann", "10.0.0.5"});
    chat.show();
    chat::PhraseButton* sound = chat.phraseButtons()->button(10);
    QMenu* menu = chat.phraseButtons()->soundMenu();
    EXPECT_EQ(menu->objectName(), "popup_sounds");
    QStringList captions;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions, (QStringList{"<Cancel>", "Doh", "Cough", "Hello", "Thank You",
                                     "Where have you been?", "Snoring", "Sneezing", "Sorry",
                                     "Welcome", "Yeehaa", "Yippee", "Oh No"}));

    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mouseClick(sound, button, {}, QPoint(5, 5));
        ASSERT_TRUE(test::waitUntil([&] { return menu->isVisible(); })) << button;
        // The menu opens at the corner, moved up only where the screen ends below it.
        const QPoint corner = sound->mapToGlobal(QPoint(25, 19));
        EXPECT_EQ(menu->pos().x(), corner.x());
        EXPECT_TRUE(menu->pos().y() == corner.y() ||
                    menu->geometry().bottom() >= menu->screen()->geometry().bottom() - 1)
            << menu->pos().y() << " " << corner.y();
        menu->close();
        ASSERT_TRUE(test::waitUntil([&] { return !menu->isVisible(); }));
    }
    // The sound button sends no phrase of its own.
    EXPECT_TRUE(chat.core().allowance().allowed());
}

TEST_F(PhrasesTest, APhraseGoesThroughTheHostOnceAndVoduAnswersTheChat) {
    auto program = startSolo();
    client::Tchat& chat = program->chat();
    const QString me = QString::fromStdString(chat.state().myname);
    ASSERT_EQ(chat.state().myseat, 1);
    // Vodu takes seat 2 when the game starts.
    test::BoardPlayer player(*program);
    ASSERT_EQ(player.startGame(5), "");
    ASSERT_EQ(chat.state().seats[2].name, "Vodu");

    // Two clicks at once: the second finds the allowance taken.
    QTest::mouseClick(chat.phraseButtons()->button(3), Qt::LeftButton);
    QTest::mouseClick(chat.phraseButtons()->button(5), Qt::LeftButton);
    ASSERT_TRUE(
        test::waitUntil([&] { return chatLines(chat).contains(me + "  says: Nice Try!"); }));
    // Vodu answers chat lines, not phrases.
    EXPECT_TRUE(test::waitUntil([&] { return chat.core().allowance().allowed(); }));
    test::settle(50);
    EXPECT_FALSE(chatLines(chat).contains(me + "  says: Brilliant!"));
    EXPECT_EQ(chatLines(chat).filter("Vodu the bot says: ").size(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return !chat.timer1Active(); }))
        << "Timer1 sleeps once the allowance is back";

    // Back again, the allowance lets the next phrase through; "/me " makes it an action.
    QTest::mouseClick(chat.phraseButtons()->button(9), Qt::LeftButton);
    chat.phraseButtons()->setPhrases(chat::phrasesFrom({"/me grins"}));
    ASSERT_TRUE(test::waitUntil([&] { return chat.core().allowance().allowed(); }));
    QTest::mouseClick(chat.phraseButtons()->button(1), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return chatLines(chat).contains(me + " grins"); }));
    EXPECT_TRUE(chatLines(chat).contains(me + "  says: Good Game Everyone!"));

    // A chat line of the player's own gets one remark.
    QTest::keyClicks(chat.mychat(), "hello");
    QTest::keyClick(chat.mychat(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return chatLines(chat).contains(me + " chats: hello"); }));
    // The remark is the line right after the chat line; the game's own lines may follow.
    const QStringList lines = chatLines(chat);
    const qsizetype hello = lines.indexOf(me + " chats: hello");
    ASSERT_GT(lines.size(), hello + 1);
    ASSERT_TRUE(lines[hello + 1].startsWith("Vodu the bot says: "))
        << lines[hello + 1].toStdString();
    const QString remark = lines[hello + 1].mid(QString("Vodu the bot says: ").size());
    bool known = false;
    for (std::string_view r : chat::kRemarks)
        known = known || remark == QString::fromUtf8(r.data(), qsizetype(r.size()));
    EXPECT_TRUE(known) << remark.toStdString();
    EXPECT_EQ(chatLines(chat).filter("Vodu the bot says: ").size(), 1);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PhrasesTest, ChatterSoundsAreHeardOrReadAndPlaySoundsGatesOnlyGameSounds) {
    auto program = startSolo();
    client::Tchat& chat = program->chat();
    const QString me = QString::fromStdString(chat.state().myname);
    // What the program's sound player starts, by the recording's name.
    std::vector<std::string> played;
    QObject::connect(&program->sounds(), &platform::SoundPlayer::started, &chat,
                     [&](const QUrl& source) {
                         played.push_back(source.fileName().section('.', 0, 0).toStdString());
                     });
    QMenu* menu = chat.phraseButtons()->soundMenu();
    auto choose = [&](const char* name) { menu->findChild<QAction*>(name)->trigger(); };

    // Chatter sounds on (as an empty settings file has it), game sounds off: heard.
    chat.playSoundsAction()->setChecked(false);
    chat.playChatterSoundsAction()->setChecked(true);
    choose("wave3");
    ASSERT_TRUE(test::waitUntil([&] { return !played.empty(); }));
    EXPECT_EQ(played, std::vector<std::string>{"wave3"});
    chat.playsound(client::GameSound::Dice);
    EXPECT_EQ(played.size(), 1u) << "game sounds wait for Play Sounds";

    // Chatter sounds off: read in the chat under the sender's name label, never heard.
    chat.playChatterSoundsAction()->setChecked(false);
    choose("wave10");
    ASSERT_TRUE(
        test::waitUntil([&] { return chatLines(chat).contains(me + ": <Chatter Sound> Yeehaa"); }));
    choose("Cancel1");
    test::settle(50);
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(chatLines(chat).filter("<Chatter Sound>").size(), 1);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PhrasesTest, APhraseFieldStopsAtFiftyCharacters) {
    windows::Tphrases editor(nullptr);
    QLineEdit* field = editor.field(1);
    editor.open(chat::phrasesFrom({}));
    field->clear();
    QTest::keyClicks(field, QString(51, QChar(u'x')));
    EXPECT_EQ(field->text(), QString(50, QChar(u'x')));
    QStringList labels;
    for (QLabel* l : editor.captions())
        labels << l->text();
    EXPECT_EQ(labels.first(), "Phrase Button 1:");
    EXPECT_EQ(labels.last(), "Phrase Button 0:");
}

TEST_F(PhrasesTest, DoneKeepsThePhrasesForTheNextStartAndAnyOtherCloseKeepsNothing) {
    {
        auto program = startSolo();
        client::Tchat& chat = program->chat();
        windows::Tphrases& editor = program->phrases();
        QAction* list = chat.findChild<QAction*>("PhraseList1");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(editor.windowTitle(), "Pellamy - Phrase Buttons");

        // Closing without "Done" changes nothing.
        list->trigger();
        ASSERT_TRUE(editor.isVisible());
        // Over the middle of the main window, which stays usable meanwhile.
        EXPECT_LE(
            (editor.frameGeometry().center() - chat.frameGeometry().center()).manhattanLength(), 2);
        EXPECT_FALSE(editor.isModal());
        EXPECT_EQ(editor.field(10)->text(), "/me waves \"Good-Bye\"");
        editor.field(1)->setText("Lost");
        editor.close();
        EXPECT_EQ(chat.phraseButtons()->button(1)->phrase(), "Way To Go!");
        EXPECT_FALSE(settingsText().contains("Phrase1"));

        list->trigger();
        EXPECT_EQ(editor.field(1)->text(), "Way To Go!") << "the editor shows the buttons' phrases";
        editor.field(2)->setText("Well\nplayed");
        editor.field(7)->clear();
        editor.field(10)->setText("Bye for now");
        QTest::mouseClick(editor.doneButton(), Qt::LeftButton);
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(chat.phraseButtons()->button(2)->phrase(), "Wellplayed");
        EXPECT_EQ(chat.phraseButtons()->button(10)->phrase(), "Bye for now");

        const QString text = settingsText();
        const QStringList keys{"Phrase1=Way To Go!",
                               "Phrase2=Wellplayed",
                               "Phrase3=Nice Try!",
                               "Phrase4=Excellent!",
                               "Phrase5=Brilliant!",
                               "Phrase6=Wow, WTG!",
                               "Phrase7=",
                               "Phrase8=Way To Go Teamie!",
                               "Phrase9=Good Game Everyone!",
                               "Phrase10=Bye for now"};
        qsizetype at = 0;
        for (const QString& key : keys) {
            const qsizetype found = text.indexOf(key + "\n", at);
            ASSERT_GE(found, at) << key.toStdString() << " in order in\n" << text.toStdString();
            at = found + key.size();
        }
        program->chat().close();
        program->finish();
    }

    auto again = startSolo();
    chat::PhraseButtons* buttons = again->chat().phraseButtons();
    EXPECT_EQ(buttons->button(2)->phrase(), "Wellplayed");
    EXPECT_EQ(buttons->button(7)->phrase(), "Thanks!") << "an empty value keeps the built-in";
    EXPECT_EQ(buttons->button(10)->phrase(), "Bye for now");
    EXPECT_TRUE(buttons->button(2)->toolTip().contains("Wellplayed"));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A phrase of 100 KB in the settings file once made one click end the game: the own host
// closes a connection that sends an endless message. It is read cut to the length the host
// relays, and the click is a phrase like any other.
TEST_F(PhrasesTest, AHugeStoredPhraseIsCutWhenReadAndItsClickKeepsTheGame) {
    {
        QFile ini(home.filePath("orbecklobby.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Pellamy]\nPhrase1=" + QByteArray(100 * 1024, 'x') + "\n");
    }
    auto program = startSolo();
    client::Tchat& chat = program->chat();
    const QString me = QString::fromStdString(chat.state().myname);
    EXPECT_EQ(chat.phraseButtons()->button(1)->phrase(), QString(4096, QChar(u'x')));
    QTest::mouseClick(chat.phraseButtons()->button(1), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] {
        const QStringList lines = chatLines(chat);
        return !lines.isEmpty() && lines.back().startsWith(me + "  says: xxxx");
    })) << chatLines(chat).join("\n").right(300).toStdString();
    test::settle(100);
    EXPECT_TRUE(chat.isVisible());
    EXPECT_TRUE(chat.connected());
    EXPECT_TRUE(errors.empty()) << errors.front();
}
