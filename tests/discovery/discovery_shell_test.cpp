// The announcing and browsing parts where there is no daemon (the tests have no system
// bus: qt_test_main points them at none), and the status answer to lobbies on other
// networks over real UDP on loopback.

#include "discovery/status_answerer.h"
#include "discovery/table_announcement.h"
#include "discovery/table_browser.h"
#include "discovery/table_publisher.h"

#include "support/event_wait.h"

#include <QNetworkDatagram>
#include <QStringList>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace pellamy::discovery {
namespace {

using test::settle;
using test::waitUntil;

// A status shared by the tests that start a table; the loop in the first test varies only its
// second and fourth values.
const TableStatus kWaiting{"1.0.2", 1, 0, false, 5, false};

// With no bus, start gives exactly one notice and the NoBus state, and stop returns the state to
// Off.
TEST(TablePublisher, WithoutADaemonItSaysSoOnceAndTheTableIsNotAnnounced) {
    TablePublisher publisher("Ann", 7772);
    QStringList notices;
    QObject::connect(&publisher, &TablePublisher::notice,
                     [&](const QString& line) { notices << line; });
    publisher.start(kWaiting);
    EXPECT_EQ(publisher.daemonState(), AvahiSession::State::NoBus);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith("no Avahi daemon")) << notices[0].toStdString();
    EXPECT_TRUE(notices[0].contains("players can still join it by its address"));
    // Changes of the table are no news to anyone while nothing is announced.
    for (int seated = 0; seated <= 6; ++seated)
        publisher.setStatus({"1.0.2", seated, 0, seated > 3, 5, false});
    // Lets any queued signals arrive, so a notice sent late by one of the setStatus calls would
    // still be counted here.
    settle(50);
    EXPECT_EQ(notices.size(), 1);
    // Nothing has been announced, yet the wanted name, built from "Ann", is kept.
    EXPECT_EQ(publisher.announcedName(), "");
    EXPECT_TRUE(publisher.wantedName().startsWith("Ann at "));
    publisher.stop();
    EXPECT_EQ(publisher.daemonState(), AvahiSession::State::Off);
}

TEST(TableBrowser, WithoutADaemonItListsNothingAndSaysWhy) {
    TableBrowser browser;
    int problems = 0;
    // Counts each problemChanged signal: one on start, as the text turns into the daemon message,
    // and one on stop, as it is cleared again.
    QObject::connect(&browser, &TableBrowser::problemChanged, [&] { ++problems; });
    EXPECT_EQ(browser.problem(), "") << "not looking, so nothing to say";
    browser.start();
    EXPECT_EQ(problems, 1);
    EXPECT_TRUE(browser.problem().startsWith("no Avahi daemon")) << browser.problem().toStdString();
    EXPECT_TRUE(browser.rows().empty());
    browser.stop();
    EXPECT_EQ(browser.problem(), "");
    EXPECT_EQ(problems, 2);
}

// A lobby elsewhere, asking with its own socket.
class Asker {
public:
    // Port 0 lets the system pick a free port; the answerer replies to this socket's address.
    Asker() { socket.bind(QHostAddress::LocalHost, 0); }
    void ask(std::uint16_t port, const std::string& datagram) {
        socket.writeDatagram(datagram.data(), static_cast<qint64>(datagram.size()),
                             QHostAddress::LocalHost, port);
    }
    // Each call moves the pending datagrams into got and returns everything received so far, so
    // repeated calls inside waitUntil lose nothing.
    std::vector<std::string> answers() {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram();
            got.push_back(d.data().toStdString());
        }
        return got;
    }
    QUdpSocket socket;
    std::vector<std::string> got;
};

TEST(StatusAnswerer, TheStatusQuestionIsAnsweredWithTheTablesNameAndCountsAndNothingElseIs) {
    StatusAnswerer answerer("Dora at alba");
    ASSERT_TRUE(answerer.listen(0)) << answerer.problem().toStdString();
    answerer.setStatus({"1.0.2", 2, 1, true, 7, false});
    Asker lobby;
    lobby.ask(answerer.port(), "hello");
    // Four wrong questions: other text, one byte short, one byte long, and the right length with
    // the wrong bytes; only the exact query sent after them should draw an answer.
    lobby.ask(answerer.port(), statusQuery().substr(0, kQueryBytes - 1));
    lobby.ask(answerer.port(), statusQuery() + "x");
    lobby.ask(answerer.port(), std::string(kQueryBytes, 'x'));
    lobby.ask(answerer.port(), statusQuery());
    ASSERT_TRUE(waitUntil([&] { return !lobby.answers().empty(); }));
    // Gives late answers to the wrong questions time to arrive before exactly one is required.
    settle(100);
    ASSERT_EQ(lobby.answers().size(), 1u) << "only the question is answered";
    const std::string answer = lobby.answers()[0];
    // A question never draws back more bytes than it sent.
    EXPECT_LE(answer.size(), kQueryBytes);
    const std::optional<StatusAnswer> read = readStatusAnswer(answer);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Dora at alba");
    EXPECT_EQ(read->status, announced({"1.0.2", 2, 1, true, 7, false}));

    // The table's status as it changes.
    answerer.setStatus({"1.0.2", 3, 1, true, 7, false});
    // The same question after setStatus must carry the new seated count, so the answer is built
    // from the latest status.
    lobby.ask(answerer.port(), statusQuery());
    ASSERT_TRUE(waitUntil([&] { return lobby.answers().size() == 2; }));
    EXPECT_EQ(readStatusAnswer(lobby.answers()[1])->status.seated, 3);
}

TEST(StatusAnswerer, AFloodOfQuestionsGetsAFewAnswersAndLeavesItAnswering) {
    StatusAnswerer answerer("Dora");
    ASSERT_TRUE(answerer.listen(0));
    Asker flood;
    // Far more questions than the limit allows, all sent at once from one socket.
    for (int i = 0; i < 2000; ++i)
        flood.ask(answerer.port(), statusQuery());
    settle(300);
    const std::size_t answered = flood.answers().size();
    // Over about 300 ms the answerer may send its burst plus at most one second's worth of
    // answers, and no more.
    EXPECT_GE(answered, static_cast<std::size_t>(StatusAnswerer::kAnswerBurst));
    EXPECT_LE(answered, static_cast<std::size_t>(StatusAnswerer::kAnswerBurst +
                                                 StatusAnswerer::kAnswersPerSecond));
    // Once the flood has passed, a lobby is answered again.
    settle(200);
    // A fresh socket, asking only after the wait has let the limit recover.
    Asker later;
    later.ask(answerer.port(), statusQuery());
    EXPECT_TRUE(waitUntil([&] { return !later.answers().empty(); }));
}

TEST(TableAnnouncement, APortTakenForTheAnswerIsReportedAndTheRestGoesOn) {
    QUdpSocket taken;
    // Holding this port keeps the answerer from binding it, so the announcement reports that and
    // goes on to the daemon.
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, 0));
    TableAnnouncement announcement("Ann", taken.localPort());
    QStringList notices;
    QObject::connect(&announcement, &TableAnnouncement::notice,
                     [&](const QString& line) { notices << line; });
    announcement.start(kWaiting);
    // The port notice comes first, then the daemon notice.
    ASSERT_EQ(notices.size(), 2) << notices.join('\n').toStdString();
    EXPECT_TRUE(notices[0].contains("lobbies on other networks cannot ask"));
    EXPECT_TRUE(notices[1].startsWith("no Avahi daemon"));
}

} // namespace
} // namespace pellamy::discovery
