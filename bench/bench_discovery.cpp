// Tables that find each other, measured on two machines of the test network (namespaces
// with their own system bus and Avahi daemon, with the daemons' own settings; needs root):
//   TableListedInAnotherMachinesLobby: from the moment pellamy-host on one machine listens
//     (its "Listening on port" line) to the moment the Orbeck Lobby on the other lists its
//     row (the lobby's own log, stamped in milliseconds); each iteration a new table, which
//     is then closed and gone from the list before the next. Reports the median and the
//     range besides the mean.
//   LobbyIdleWakeups: the lobby with one table listed and nothing changing, over a quiet
//     spell: its wake-ups a second (context switches of all its threads).
//   AnnouncedTableIdleWakeups: the same for pellamy-host with its table announced.
//
//     sudo build/bench/bench_discovery

#include "private_network.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace pellamy::e2e;

namespace {

// Two machines, and the lobby on the second with its log.
struct Setup {
    Setup() {
        problem = network.setUp(2, true);
        if (!problem.empty())
            return;
        log = QDir(home.path()).filePath("lobby.log");
        QProcessEnvironment env = Machine::environment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PELLAMY_HOME", home.path());
        env.insert("PELLAMY_LOBBY_LOG", log);
        lobby.setProcessEnvironment(env);
        lobby.setProcessChannelMode(QProcess::ForwardedChannels);
        network.machine(1).start(lobby, ORBECKLOBBY_BINARY, {}, home.path(), true);
        lobby.waitForStarted(10000);
        if (!waitWithEvents([&] { return text().contains(" tables: 0"); }, 15000))
            problem = "the lobby did not start";
    }
    ~Setup() {
        lobby.kill();
        lobby.waitForFinished(5000);
    }
    QString text() const {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The time stamp of the first log line at or after `from` that contains `part`.
    std::optional<qint64> stamp(const QString& part, qsizetype from = 0) const {
        const QString all = text();
        const qsizetype at = all.indexOf(part, from);
        if (at < 0)
            return std::nullopt;
        const qsizetype start = all.lastIndexOf('\n', at) + 1;
        return all.mid(start, all.indexOf(' ', start) - start).toLongLong();
    }
    // The lobby program itself (nsenter's child).
    QString lobbyPid() const {
        QFile f(QString("/proc/%1/task/%1/children").arg(lobby.processId()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    }

    TestNetwork network;
    QTemporaryDir home;
    QString log;
    QProcess lobby;
    std::string problem;
};

Setup& setup() {
    static Setup s;
    return s;
}

void TableListedInAnotherMachinesLobby(benchmark::State& state) {
    Setup& s = setup();
    if (!s.problem.empty()) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    std::vector<double> samples;
    int round = 0;
    for (auto _ : state) {
        const QString name = QString("Bench%1").arg(++round);
        const qsizetype logged = s.text().size();
        QProcess host;
        host.setProcessEnvironment(Machine::environment());
        s.network.machine(0).start(host, PELLAMY_HOST_BINARY, {"--name", name});
        QByteArray printed;
        qint64 listening = 0;
        waitWithEvents(
            [&] {
                printed += host.readAllStandardOutput();
                if (printed.contains("Listening on port"))
                    listening = QDateTime::currentMSecsSinceEpoch();
                return listening != 0 || host.state() == QProcess::NotRunning;
            },
            15000);
        std::optional<qint64> listed;
        waitWithEvents(
            [&] {
                listed = s.stamp("table: " + name + " at alba", logged);
                return listed.has_value();
            },
            15000);
        if (!listening || !listed) {
            state.SkipWithError("the table was not listed");
            break;
        }
        const double seconds = static_cast<double>(*listed - listening) / 1000.0;
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000.0);
        // Closed, and gone from the list, before the next table.
        host.terminate();
        host.waitForFinished(5000);
        const qsizetype closed = s.text().size();
        waitWithEvents([&] { return s.stamp("tables: 0", closed).has_value(); }, 15000);
    }
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["min_ms"] = samples.front();
    state.counters["max_ms"] = samples.back();
}
BENCHMARK(TableListedInAnotherMachinesLobby)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

long long contextSwitches(const QString& pid) {
    long long total = 0;
    QDirIterator tasks("/proc/" + pid + "/task", QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile status(tasks.next() + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches"))
                total += line.split('\t').last().trimmed().toLongLong();
    }
    return total;
}

// The wake-ups a second of the process, past the announcement's repeats, over a quiet
// spell.
void countIdleWakeups(benchmark::State& state, const QString& pid) {
    constexpr int kQuietSeconds = 10;
    double perSecond = 0;
    for (auto _ : state) {
        QThread::sleep(3);
        const long long before = contextSwitches(pid);
        QThread::sleep(kQuietSeconds);
        const long long after = contextSwitches(pid);
        perSecond = static_cast<double>(after - before) / kQuietSeconds;
        state.SetIterationTime(kQuietSeconds);
    }
    state.counters["wakeups_per_s"] = perSecond;
}

void LobbyIdleWakeups(benchmark::State& state) {
    Setup& s = setup();
    if (!s.problem.empty()) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    QProcess host;
    host.setProcessEnvironment(Machine::environment());
    s.network.machine(0).start(host, PELLAMY_HOST_BINARY, {"--name", "Quiet"});
    if (!waitWithEvents([&] { return s.text().contains("table: Quiet at alba"); }, 15000)) {
        state.SkipWithError("the table was not listed");
        return;
    }
    countIdleWakeups(state, s.lobbyPid());
    host.terminate();
    host.waitForFinished(5000);
}
BENCHMARK(LobbyIdleWakeups)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void AnnouncedTableIdleWakeups(benchmark::State& state) {
    Setup& s = setup();
    if (!s.problem.empty()) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    QProcess host;
    host.setProcessEnvironment(Machine::environment());
    s.network.machine(0).start(host, PELLAMY_HOST_BINARY, {"--name", "Still"});
    if (!waitWithEvents([&] { return s.text().contains("table: Still at alba"); }, 15000)) {
        state.SkipWithError("the table was not listed");
        return;
    }
    countIdleWakeups(state, QString::number(host.processId()));
    host.terminate();
    host.waitForFinished(5000);
}
BENCHMARK(AnnouncedTableIdleWakeups)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
