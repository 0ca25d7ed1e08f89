// Property: no tally file makes the reader hold more than a tally may unpack to or a
// table of more rows than a tally may have, and a tally it loads, once changed, is
// written into a file it loads again unchanged.

#include "fuzz_check.h"
#include "tally/container.h"
#include "tally/string_grid.h"
#include "tally/tally_records.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace pellamy::tally;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const Lzrw1Names names{false, "Quintelltally.tld", {}};
    std::string plain;
    try {
        plain = unpack(file, names, kMaxTallyBytes);
    } catch (const ELzrw1Exception&) {
        return 0;
    }
    FUZZ_CHECK(plain.size() <= kMaxTallyBytes, "a tally unpacks to its bound at most");
    TallyRecords t;
    try {
        loadTallyTable(t.stringgrid_scores(), plain);
    } catch (const GridFormatError&) {
        return 0;
    }
    t.loadtally();
    t.follow("Vodu");
    t.addgame("Vodu", {"Vodu"});
    const StringGrid& grid = t.stringgrid_scores();
    FUZZ_CHECK(grid.rowCount() <= kMaxTallyRows && grid.colCount() == kTallyColumns,
               "a loaded tally has its columns and no more rows than a tally may have");

    const std::string saved = savegrid(grid);
    StringGrid back;
    try {
        loadTallyTable(back, unpack(packLzrw1(saved), names, kMaxTallyBytes));
    } catch (const std::exception&) {
        // Only a table grown past what a tally may unpack to is refused.
        FUZZ_CHECK(saved.size() > kMaxTallyBytes, "a saved tally within the bound is read back");
        return 0;
    }
    FUZZ_CHECK(savegrid(back) == saved, "a saved tally reads back unchanged");
    return 0;
}
