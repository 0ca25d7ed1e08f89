// Property: writing a key into any settings text changes nothing but that key: every
// other section and key reads back as before, and the key reads back as written.

#include "platform/profile_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using pellamy::platform::ProfileText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* keys[] = {"Top", "Textsize", "Phrase1", "Other"};
    const char* sections[] = {"Pellamy", "Lobby"};
    ProfileText before(text);
    ProfileText after(text);
    after.write("pellamy", "Textsize", "12");
    if (after.read("Pellamy", "Textsize") != std::optional<std::string>("12"))
        std::abort();
    for (const char* section : sections)
        for (const char* key : keys) {
            if (std::string(section) == "Pellamy" && std::string(key) == "Textsize")
                continue;
            if (before.read(section, key) != after.read(section, key))
                std::abort();
        }
    return 0;
}
