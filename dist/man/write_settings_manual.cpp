// Writes a manual page from its source, with the list of the settings file's keys put in
// place of the line that asks for it. The list comes from the table the game reads and
// writes its settings by, so the manual cannot tell of a key, a default or a bound that
// the game does not have.
// Usage: write_settings_manual SOURCE OUTPUT

#include "client/setting_table.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kMarker = ".\\\" The settings' list is written here at build time.";

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: write_settings_manual SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "write_settings_manual: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream page;
    std::string line;
    bool placed = false;
    while (std::getline(in, line)) {
        if (line == kMarker) {
            page << pellamy::client::settingsManual();
            placed = true;
        } else {
            page << line << '\n';
        }
    }
    if (!placed) {
        std::cerr << "write_settings_manual: " << argv[1] << " has no line \"" << kMarker << "\"\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page.str();
    out.close();
    if (!out) {
        std::cerr << "write_settings_manual: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
