#pragma once
// The characters a host could use to start a line or a paragraph in another player's
// chat, or to turn text round: each as UTF-8, with a name for the failure message.

#include <string>
#include <vector>

namespace pellamy::test {

struct UnsafeCharacter {
    const char* name;
    std::string utf8;
};

inline const std::vector<UnsafeCharacter>& unsafeCharacters() {
    static const std::vector<UnsafeCharacter> all{
        {"LF", "\n"},
        {"CR", "\r"},
        {"VT", "\v"},
        {"FF", "\f"},
        {"FS", "\x1c"},
        {"RS", "\x1e"},
        {"DEL", "\x7f"},
        {"U+0080", "\xc2\x80"},
        {"NEL U+0085", "\xc2\x85"},
        {"U+009F", "\xc2\x9f"},
        {"ALM U+061C", "\xd8\x9c"},
        {"LRM U+200E", "\xe2\x80\x8e"},
        {"RLM U+200F", "\xe2\x80\x8f"},
        {"LINE SEPARATOR U+2028", "\xe2\x80\xa8"},
        {"PARAGRAPH SEPARATOR U+2029", "\xe2\x80\xa9"},
        {"LRE U+202A", "\xe2\x80\xaa"},
        {"RLE U+202B", "\xe2\x80\xab"},
        {"PDF U+202C", "\xe2\x80\xac"},
        {"LRO U+202D", "\xe2\x80\xad"},
        {"RLO U+202E", "\xe2\x80\xae"},
        {"LRI U+2066", "\xe2\x81\xa6"},
        {"RLI U+2067", "\xe2\x81\xa7"},
        {"FSI U+2068", "\xe2\x81\xa8"},
        {"PDI U+2069", "\xe2\x81\xa9"},
    };
    return all;
}

} // namespace pellamy::test
