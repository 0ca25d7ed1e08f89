#pragma once
// The sectioned key=value settings format: a section name in square brackets on a line of
// its own, then one "key=value" line per key. Section and key names match without regard
// to case. Writing a key changes only that key's line (or adds it, and its section when
// missing); every other line keeps its bytes, line endings included.

#include <optional>
#include <string>
#include <string_view>

namespace pellamy::platform {

// Reading and writing one key of one section, wherever the text is kept.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    // The value with surrounding blanks (and one pair of enclosing double quotes) removed;
    // nullopt when the section or key is missing.
    virtual std::optional<std::string> read(std::string_view section,
                                            std::string_view key) const = 0;
    // Line breaks in the value become spaces, so a value never spills onto another line.
    virtual void write(std::string_view section, std::string_view key, std::string_view value) = 0;

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback) const {
        std::optional<std::string> v = read(section, key);
        return v ? *v : std::string(fallback);
    }
};

// The format on a text held in memory.
class ProfileText : public ProfileStore {
public:
    explicit ProfileText(std::string text = {}) : text_(std::move(text)) {}

    std::optional<std::string> read(std::string_view section, std::string_view key) const override;
    void write(std::string_view section, std::string_view key, std::string_view value) override;

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

} // namespace pellamy::platform
