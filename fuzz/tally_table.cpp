// Property: any text either loads as a table or is refused, and a loaded table survives
// the tally's operations with its followed list and its rows in step.

#include "fuzz_check.h"
#include "tally/string_grid.h"
#include "tally/tally_records.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace pellamy::tally;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TallyRecords t;
    try {
        loadgrid(t.stringgrid_scores(),
                 std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const GridFormatError&) {
        return 0;
    }
    t.loadtally();
    auto inStep = [&] {
        return t.stringgrid_scores().rowCount() == static_cast<int>(t.listbox_tally().size()) + 1;
    };
    FUZZ_CHECK(inStep(), "a loaded tally has a row for each followed player");
    std::vector<std::string> seated(t.listbox_tally().begin(), t.listbox_tally().end());
    t.addgame(seated.empty() ? kLocalWinner : seated.front(), seated);
    t.follow("Vodu");
    if (!t.listbox_tally().empty())
        t.unfollow(static_cast<int>(t.listbox_tally().size() / 2));
    FUZZ_CHECK(inStep(), "a game, a follow and an unfollow keep the rows and the followed list "
                         "in step");
    StringGrid again;
    loadgrid(again, savegrid(t.stringgrid_scores()));
    FUZZ_CHECK(again.rowCount() == t.stringgrid_scores().rowCount(),
               "a saved table loads back with its rows");
    return 0;
}
