/*
 * Keeps an Asking record (resolved IPv4 address, answered flag, pending lookup id) at the same
 * index as each AddedTable, so both vectors must stay aligned. A round resets each record and
 * sends the status question at once to a dotted IPv4 host, or after its name lookup otherwise.
 * While roundEnd_ runs, repeat_ resends to the unanswered; endRound marks the silent ones
 * unreachable and arms nextRound_. readAnswers credits each parsed datagram to the tables at its
 * sender's address and port through setReach, which emits changed only on a real difference.
 */
#include "lobby/table_prober.h"

#include <QHostInfo>
#include <QUdpSocket>

#include <algorithm>

namespace pellamy::lobby {

namespace {

// Answers read in one go; more wait for the next turn of the event loop.
constexpr int kDatagramsPerTurn = 64;

} // namespace

TableProber::TableProber(QObject* parent, int intervalMs, int answerWaitMs, int repeatMs)
    : QObject(parent), intervalMs_(intervalMs), answerWaitMs_(answerWaitMs), repeatMs_(repeatMs),
      socket_(new QUdpSocket(this)) {
    // Port 0 lets the system pick a local port; answers come back to it.
    socket_->bind(QHostAddress::AnyIPv4, 0);
    connect(socket_, &QUdpSocket::readyRead, this, &TableProber::readAnswers);
    // Every timer fires once and is re-armed by hand: startRound arms roundEnd_ and repeat_,
    // askAgain re-arms repeat_, endRound arms nextRound_.
    for (QTimer* timer : {&nextRound_, &repeat_, &roundEnd_})
        timer->setSingleShot(true);
    connect(&nextRound_, &QTimer::timeout, this, &TableProber::startRound);
    connect(&repeat_, &QTimer::timeout, this, &TableProber::askAgain);
    connect(&roundEnd_, &QTimer::timeout, this, &TableProber::endRound);
}

void TableProber::setTables(const std::vector<client::TableAddress>& tables) {
    std::vector<AddedTable> kept;
    std::vector<Asking> asking;
    bool fresh = false;
    for (const client::TableAddress& address : tables) {
        std::size_t i = 0;
        while (i < tables_.size() && !sameTable(tables_[i].address, address))
            ++i;
        if (i < tables_.size()) {
            kept.push_back(tables_[i]);
            // Record and state move together, so the indices stay aligned in the new order given.
            asking.push_back(asking_[i]);
        } else {
            // A new table stays Unknown until its first round answers or ends.
            kept.push_back(AddedTable{address, discovery::TableRow::Reach::Unknown, {}});
            asking.emplace_back();
            fresh = true;
        }
    }
    // Lookups of dropped tables are aborted unless a kept record still holds the same id.
    for (const Asking& gone : asking_)
        if (gone.lookup >= 0 && std::none_of(asking.begin(), asking.end(), [&](const Asking& a) {
                return a.lookup == gone.lookup;
            }))
            QHostInfo::abortHostLookup(gone.lookup);
    tables_ = std::move(kept);
    asking_ = std::move(asking);
    // With no table, every timer stops, so busy() turns false and nothing runs.
    if (tables_.empty()) {
        nextRound_.stop();
        repeat_.stop();
        roundEnd_.stop();
    } else if (fresh) {
        // Only a newly listed table starts a round; a removal or reordering keeps the running
        // schedule.
        probeNow();
    }
    emit changed();
}

void TableProber::probeNow() {
    if (!tables_.empty())
        startRound();
}

bool TableProber::busy() const {
    return nextRound_.isActive() || roundEnd_.isActive() || repeat_.isActive();
}

void TableProber::startRound() {
    // Stopped so that probeNow during the interval does not leave a second round queued.
    nextRound_.stop();
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        Asking& a = asking_[i];
        // Reachability must be earned again each round, but the old reach stays shown until an
        // answer or the round's end.
        a.answered = false;
        if (a.lookup >= 0)
            QHostInfo::abortHostLookup(a.lookup);
        a.lookup = -1;
        QHostAddress dotted;
        // Only IPv4 is asked, since the socket is bound to IPv4; a host name goes through a lookup
        // first.
        if (dotted.setAddress(QString::fromStdString(tables_[i].address.host)) &&
            dotted.protocol() == QAbstractSocket::IPv4Protocol) {
            a.address = dotted;
            ask(i);
        } else {
            a.address.clear();
            a.lookup = QHostInfo::lookupHost(QString::fromStdString(tables_[i].address.host), this,
                                             &TableProber::lookedUp);
        }
    }
    // Example with a 3000 ms wait and 1000 ms repeat: asked at 0, 1000 and 2000, then the round
    // ends at 3000.
    roundEnd_.start(answerWaitMs_);
    repeat_.start(repeatMs_);
}

void TableProber::lookedUp(const QHostInfo& info) {
    for (std::size_t i = 0; i < asking_.size(); ++i) {
        if (asking_[i].lookup != info.lookupId())
            continue;
        asking_[i].lookup = -1;
        // The first IPv4 address is used; with none, the address stays null, ask() skips it and
        // the round ends with it unreachable.
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                asking_[i].address = address;
                ask(i);
                break;
            }
        }
    }
}

void TableProber::ask(std::size_t index) {
    const Asking& a = asking_[index];
    if (a.address.isNull() || a.answered)
        return;
    const std::string question = discovery::statusQuery();
    socket_->writeDatagram(question.data(), static_cast<qint64>(question.size()), a.address,
                           tables_[index].address.port);
}

void TableProber::askAgain() {
    for (std::size_t i = 0; i < tables_.size(); ++i)
        ask(i);
    // At 2000 ms in the example, 1000 ms remain, not more than the repeat, so no further question
    // is sent.
    if (roundEnd_.remainingTime() > repeatMs_)
        repeat_.start(repeatMs_);
}

void TableProber::endRound() {
    repeat_.stop();
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        Asking& a = asking_[i];
        // A lookup still pending at the end is dropped and its table counts as unreachable.
        if (a.lookup >= 0)
            QHostInfo::abortHostLookup(a.lookup);
        a.lookup = -1;
        if (!a.answered)
            setReach(i, discovery::TableRow::Reach::Unreachable, std::nullopt);
    }
    // The next round starts an interval after this one ends, so rounds are wait plus interval
    // apart.
    if (!tables_.empty())
        nextRound_.start(intervalMs_);
}

void TableProber::readAnswers() {
    // At most 64 datagrams per call; the rest are read by a queued call so other events get their
    // turn.
    for (int n = 0; n < kDatagramsPerTurn && socket_->hasPendingDatagrams(); ++n) {
        char buffer[discovery::kQueryBytes + 1];
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 size = socket_->readDatagram(buffer, sizeof buffer, &from, &fromPort);
        if (size <= 0)
            continue;
        const std::optional<discovery::StatusAnswer> answer =
            discovery::readStatusAnswer(std::string_view(buffer, static_cast<std::size_t>(size)));
        if (!answer)
            continue;
        // Only the table asked, from the port asked, is believed.
        for (std::size_t i = 0; i < tables_.size(); ++i) {
            Asking& a = asking_[i];
            // TolerantConversion lets an IPv4-mapped IPv6 sender match the IPv4 address asked;
            // with no break, every listed entry at that address and port takes the answer.
            if (a.address.isNull() || !a.address.isEqual(from, QHostAddress::TolerantConversion) ||
                tables_[i].address.port != fromPort)
                continue;
            a.answered = true;
            setReach(i, discovery::TableRow::Reach::Reachable, answer);
        }
    }
    if (socket_->hasPendingDatagrams())
        QMetaObject::invokeMethod(this, &TableProber::readAnswers, Qt::QueuedConnection);
}

void TableProber::setReach(std::size_t index, discovery::TableRow::Reach reach,
                           std::optional<discovery::StatusAnswer> answer) {
    AddedTable& table = tables_[index];
    // Only the name and status of an answer are compared; a table answering alike each round emits
    // changed only the first time.
    if (table.reach == reach && table.answer.has_value() == answer.has_value() &&
        (!answer || (table.answer->name == answer->name && table.answer->status == answer->status)))
        return;
    table.reach = reach;
    table.answer = std::move(answer);
    emit changed();
}

} // namespace pellamy::lobby
