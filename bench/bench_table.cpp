// Cost of one host message on the client's table: the model's handling alone, and the
// handling plus the board's redraw that follows every handled message; and fitting a
// status line whose name is far longer than any host keeps (what a hostile host once
// made cost a minute per message).

#include "client/table_model.h"
#include "client/table_view.h"
#include "net/dispatch.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace pellamy;

namespace {

struct Quiet : client::ClientOutput {
    void send(const std::string&) override {}
    void addlinetochat(const std::string&, client::Colour) override {}
    void playsound(client::GameSound) override {}
};

// One turn as the host sends it: dice, two slides, a close, new dice, no moves, score.
const std::vector<std::string> kTurn = {
    "CMD_nextplayer+2",  "CMD_placedice+1+3+2+4+", "CMD_slide+down+3+",
    "CMD_slide+down+4+", "CMD_closeit+3+4",        "CMD_placedice+1+6+2+6+",
    "CMD_notvalid+2+2+", "CMD_scores+2+38+38+",    "CMD_updatescores+1+0+1+2+38+2"};

struct Table {
    Table() : model(state, out, client::clockRandomSource()) {
        model.registerHandlers(dispatcher);
        state.myseat = 1;
        state.myname = "You";
    }
    client::ClientState state;
    Quiet out;
    net::Dispatcher dispatcher;
    client::TableModel model;
};

void BM_TurnThroughModel(benchmark::State& bench) {
    Table table;
    for (auto _ : bench)
        for (const std::string& line : kTurn)
            table.dispatcher.dispatch(line);
    bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(kTurn.size()));
}
BENCHMARK(BM_TurnThroughModel);

void BM_TurnWithBoardRedraw(benchmark::State& bench) {
    Table table;
    QWidget panel;
    panel.resize(702, 502);
    client::TableView view(&panel, table.model);
    for (auto _ : bench)
        for (const std::string& line : kTurn) {
            table.dispatcher.dispatch(line);
            view.refresh();
        }
    bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(kTurn.size()));
}
BENCHMARK(BM_TurnWithBoardRedraw);

// A name of n letters in "NAME'S TURN." fitted into the status line's 480 pixels.
void BM_FitLongName(benchmark::State& bench) {
    QFont font("Arial");
    font.setPixelSize(13);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const QString name(static_cast<qsizetype>(bench.range(0)), QChar('W'));
    const QString status = name + "'S TURN.";
    for (auto _ : bench)
        benchmark::DoNotOptimize(client::fitNames(status, {name}, metrics, 480));
    bench.SetComplexityN(bench.range(0));
}
BENCHMARK(BM_FitLongName)
    ->RangeMultiplier(8)
    ->Range(64, 32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
