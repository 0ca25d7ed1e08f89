// Property: writing a key into any settings text changes nothing but that key: every
// other section and key reads back as before, and the key reads back as written.

#include "fuzz_check.h"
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
    FUZZ_CHECK(after.read("Pellamy", "Textsize") == std::optional<std::string>("12"),
               "a key written reads back as written");
    for (const char* section : sections)
        for (const char* key : keys) {
            if (std::string(section) == "Pellamy" && std::string(key) == "Textsize")
                continue;
            FUZZ_CHECK(before.read(section, key) == after.read(section, key),
                       "writing one key changes no other key of any section");
        }
    return 0;
}
