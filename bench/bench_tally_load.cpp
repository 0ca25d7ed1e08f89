// The largest tally a file may hold (10,000 rows) on its way in at start and out at exit:
// the tally file read and unpacked into the records, the records packed and written, and
// the tally window drawing them for the first time. "file bytes" is the tally file's size.

#include "tally/container.h"
#include "tally/tally_book.h"
#include "tally/tally_records.h"
#include "tally/test_data.h"
#include "windows/tallylist_form.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

using namespace pellamy::tally;

namespace {

// A data folder holding the largest tally file.
struct LargestTally {
    QTemporaryDir dir;
    std::string file = packLzrw1(test::tallyTable(kMaxTallyRows));

    LargestTally() {
        QFile out(QDir(dir.path()).filePath(kTallyFileName));
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(file.data(), static_cast<qint64>(file.size())) !=
                static_cast<qint64>(file.size()))
            throw std::runtime_error("cannot write the tally file");
    }
};

void BM_TallyLoadLargest(benchmark::State& state) {
    LargestTally tally;
    for (auto _ : state) {
        TallyBook book(tally.dir.path());
        if (auto error = book.load())
            throw std::runtime_error(error->toStdString());
        benchmark::DoNotOptimize(book.records().listbox_tally().size());
    }
    state.counters["file bytes"] = static_cast<double>(tally.file.size());
    state.counters["rows"] = kMaxTallyRows;
}

void BM_TallySaveLargest(benchmark::State& state) {
    LargestTally tally;
    TallyBook book(tally.dir.path());
    if (auto error = book.load())
        throw std::runtime_error(error->toStdString());
    for (auto _ : state) {
        if (auto error = book.save())
            throw std::runtime_error(error->toStdString());
    }
    state.counters["file bytes"] = static_cast<double>(tally.file.size());
}

// The tally window created and filled at start, as the program does after the load.
void BM_TallyWindowFirstShowsLargest(benchmark::State& state) {
    LargestTally tally;
    TallyBook book(tally.dir.path());
    if (auto error = book.load())
        throw std::runtime_error(error->toStdString());
    for (auto _ : state) {
        pellamy::windows::Ttallylist window(book.records());
        window.refresh();
        benchmark::DoNotOptimize(&window);
    }
    state.counters["rows"] = kMaxTallyRows;
}

} // namespace

BENCHMARK(BM_TallyLoadLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TallySaveLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TallyWindowFirstShowsLargest)->Unit(benchmark::kMillisecond);
