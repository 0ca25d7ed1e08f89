#include "discovery/status_answerer.h"

#include <QHostAddress>
#include <QUdpSocket>

namespace pellamy::discovery {

namespace {

// Datagrams handled in one go; more wait for the next turn of the event loop, so a flood
// never holds up the table.
constexpr int kDatagramsPerTurn = 64;

} // namespace

StatusAnswerer::StatusAnswerer(const QString& name, QObject* parent)
    : QObject(parent), socket_(new QUdpSocket(this)), name_(name.toStdString()) {
    clock_.start();
    connect(socket_, &QUdpSocket::readyRead, this, &StatusAnswerer::readPending);
}

bool StatusAnswerer::listen(std::uint16_t port) {
    if (!socket_->bind(QHostAddress::AnyIPv4, port)) {
        problem_ = socket_->errorString();
        return false;
    }
    problem_.clear();
    return true;
}

std::uint16_t StatusAnswerer::port() const {
    return socket_->localPort();
}

void StatusAnswerer::readPending() {
    for (int i = 0; i < kDatagramsPerTurn && socket_->hasPendingDatagrams(); ++i) {
        // Read with a fixed buffer: a longer datagram is cut, and not a question anyway.
        char buffer[kQueryBytes + 1];
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 size = socket_->readDatagram(buffer, sizeof buffer, &from, &fromPort);
        if (size <= 0 || fromPort == 0 ||
            !isStatusQuery(std::string_view(buffer, static_cast<std::size_t>(size))))
            continue;
        if (!allowance_.take(clock_.elapsed()))
            continue;
        const std::string answer = statusAnswer(name_, status_);
        socket_->writeDatagram(answer.data(), static_cast<qint64>(answer.size()), from, fromPort);
        ++answered_;
    }
    // Whatever is left (a flood) is read on the next turn.
    if (socket_->hasPendingDatagrams())
        QMetaObject::invokeMethod(this, &StatusAnswerer::readPending, Qt::QueuedConnection);
}

} // namespace pellamy::discovery
