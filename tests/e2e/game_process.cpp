#include "game_process.h"

#include "support/event_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <stdexcept>

namespace pellamy::e2e {

namespace {

QProcess*& xvfb() {
    static QProcess* process = nullptr;
    return process;
}

} // namespace

const QString& XServer::display() {
    static QString name;
    if (!name.isEmpty())
        return name;
    // A display number of its own, chosen here: test programs run in networks of their
    // own, where an X server choosing by itself (-displayfd alone) finds its abstract
    // socket free and takes over the socket file of another test's server in /tmp, which
    // the programs in the test network's machines reach the server by.
    const int first = 20 + static_cast<int>(QCoreApplication::applicationPid() % 900);
    for (int number = first; number < first + 40; ++number) {
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(number)) ||
            QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number)))
            continue;
        auto* p = new QProcess;
        // Xvfb writes the display number to the given descriptor once it is ready.
        // Without -noreset the server resets when its last client leaves, and a game that
        // connects during the reset waits forever for the server's greeting.
        p->start("sh", {"-c", QString("exec Xvfb :%1 -displayfd 1 -noreset -nolisten tcp "
                                      "-screen 0 1024x768x24 2>/dev/null")
                                  .arg(number)});
        QByteArray out;
        test::waitUntil(
            [&] {
                out += p->readAllStandardOutput();
                return out.contains('\n') || p->state() == QProcess::NotRunning;
            },
            20000);
        if (!out.contains('\n')) {
            // Taken meanwhile by another test's server: the next number.
            p->kill();
            p->waitForFinished(2000);
            delete p;
            continue;
        }
        xvfb() = p;
        name = ":" + QString::fromUtf8(out.trimmed());
        return name;
    }
    throw std::runtime_error("Xvfb did not start");
}

void XServer::stop() {
    if (QProcess* p = xvfb()) {
        p->terminate();
        p->waitForFinished(5000);
        delete p;
        xvfb() = nullptr;
    }
}

Game::Game(QString tmp) : tmp_(std::move(tmp)) {
    if (tmp_.isEmpty()) {
        tmp_ = dir_.filePath("tmp");
        QDir().mkpath(tmp_);
        // It also serves as the runtime folder, which must be private.
        QFile::setPermissions(tmp_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QDir().mkpath(home());
}

Game::~Game() {
    if (running()) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void Game::start(const QStringList& arguments, const Machine* machine, bool ownProcesses) {
    QProcessEnvironment env =
        machine ? Machine::environment() : QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", XServer::display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("PELLAMY_HOME", home());
    env.insert("TMPDIR", tmp_);
    env.insert("XDG_RUNTIME_DIR", tmp_);
    env.insert("PELLAMY_CHAT_LOG", dir_.filePath("chat.log"));
    env.insert(extra_);
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(dir_.path());
    if (machine)
        machine->start(process_, PELLAMY_BINARY, arguments, dir_.path(), ownProcesses);
    else
        process_.start(PELLAMY_BINARY, arguments);
    process_.waitForStarted(10000);
}

QStringList Game::chat() const {
    QFile f(dir_.filePath("chat.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

bool Game::chatLogExists() const {
    return QFile::exists(dir_.filePath("chat.log"));
}

bool Game::waitForChat(const QString& line, int deadlineMs) const {
    // A game that has ended writes nothing more: no use waiting out the deadline.
    test::waitUntil([&] { return chat().contains(line) || !running(); }, deadlineMs);
    return chat().contains(line);
}

bool Game::waitForExit(int deadlineMs) {
    return test::waitUntil([&] { return !running(); }, deadlineMs);
}

void Game::terminate() {
    if (running())
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
}

QString Game::errors() {
    stderr_ += QString::fromUtf8(process_.readAllStandardError());
    return stderr_;
}

std::string Game::report() {
    QString state;
    if (running())
        state = "the game still runs";
    else if (process_.exitStatus() == QProcess::CrashExit)
        state = "the game crashed";
    else
        state = QString("the game ended with code %1").arg(process_.exitCode());
    const QString printed = errors();
    return (state + (printed.isEmpty() ? "; it printed nothing" : "; it printed:\n" + printed))
        .toStdString();
}

bool Peer::waitConnected(int deadlineMs) {
    return test::waitUntil([&] { return peer_.sock.connected(); }, deadlineMs);
}

bool Peer::waitFor(const std::string& line, int deadlineMs) {
    return test::waitUntil([&] { return peer_.has(line); }, deadlineMs);
}

Listener::Listener(const std::string& port) {
    queue_.take();
    sock_.PortName = port;
    sock_.OnAccept = [this](net::TSock* l) {
        net::TSock* s = nullptr;
        if (!l->Accept(s))
            return;
        conns_.push_back(s);
        s->OnRead = [this](net::TSock* from, int) {
            reader_.feed(from->Receive(), queue_);
            while (!queue_.empty())
                received_.push_back(queue_.take());
        };
    };
    sock_.setListen(true);
}

bool Listener::waitFor(const std::string& line, int deadlineMs) {
    return test::waitUntil(
        [&] { return std::find(received_.begin(), received_.end(), line) != received_.end(); },
        deadlineMs);
}

} // namespace pellamy::e2e
