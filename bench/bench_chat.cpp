// Cost of adding one line to a chat display that already holds many (the display is never
// trimmed), and of finding the link under the pointer in a long line.

#include "chat/chat_display.h"
#include "chat/link_finder.h"

#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace pellamy::chat;

static void BM_AddLineToFullDisplay(benchmark::State& state) {
    ChatDisplay display;
    display.resize(667, 175);
    display.show();
    for (int i = 0; i < state.range(0); ++i)
        display.addLine("Max chats: line " + std::to_string(i) + " of the table talk", kBlack);
    for (auto _ : state)
        display.addLine("Ann chats: one more line, with www.example.org in it", kBlue);
    state.SetLabel(std::to_string(display.document()->blockCount()) + " lines at the end");
}
BENCHMARK(BM_AddLineToFullDisplay)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_LinkUnderPointer(benchmark::State& state) {
    std::u16string line;
    for (int i = 0; i < state.range(0); ++i)
        line += u"word ";
    line += u"(see http://example.org/path/to/page).";
    const std::size_t pos = line.size() - 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(findLink(line, pos));
}
BENCHMARK(BM_LinkUnderPointer)->Arg(10)->Arg(10000);
