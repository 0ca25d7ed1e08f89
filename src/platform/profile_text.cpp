/*
 * Edits settings text in place by working on line offsets rather than parsing it into a map.
 * splitLines records where each line starts and ends, and findSection picks the first header whose
 * name matches and runs to the next header. read and write scan the key lines in between. write
 * splices only the changed or new line into the string, so all other bytes stay as they were.
 */
#include "platform/profile_text.h"

#include <vector>

namespace pellamy::platform {

namespace {

struct Line {
    std::size_t begin = 0;   // offset of the line in the text
    std::size_t content = 0; // length without its line ending
    std::size_t full = 0;    // length with its line ending
};

// Each Line keeps both lengths so that substrings use content while offsets advance by full. Text
// with no final newline still yields its last line, and empty text yields no lines.
std::vector<Line> splitLines(const std::string& text) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        Line line;
        line.begin = at;
        if (nl == std::string::npos) {
            line.full = line.content = text.size() - at;
            // A file cut off inside a CR LF still ends its last line at the CR.
            if (line.content > 0 && text.back() == '\r')
                --line.content;
        } else {
            // For "a=1\r\n" at offset 0, full is 5 and content is 3.
            line.full = nl + 1 - at;
            line.content = nl - at;
            if (line.content > 0 && text[nl - 1] == '\r')
                --line.content;
        }
        lines.push_back(line);
        at += line.full;
    }
    return lines;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold, so matching ignores case byte by byte without depending on the
        // locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The section a line opens, if it is a section header.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    // Anything after the first ']' is ignored: "[ Net ] x" names the section "Net".
    std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> keyLine(std::string_view line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';')
        return std::nullopt;
    // The '=' is found in the untrimmed line and both sides are trimmed afterwards. A line without
    // '=', or one starting with ';', is not a key, and "=x" gives an empty key.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

// Where a section lies: the index of its header line and one past its last line.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionRange> findSection(const std::string& text, const std::vector<Line>& lines,
                                        std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionName(std::string_view(text).substr(lines[i].begin, lines[i].content));
        if (!name || !sameName(*name, section))
            continue;
        std::size_t end = i + 1;
        // A section runs up to the next header line, so with duplicate headers only the first is
        // ever read or written.
        while (end < lines.size() &&
               !sectionName(std::string_view(text).substr(lines[end].begin, lines[end].content)))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

// The first line's ending sets the style for added lines, and text with no newline gets LF.
std::string lineEnding(const std::string& text) {
    std::size_t nl = text.find('\n');
    if (nl != std::string::npos && nl > 0 && text[nl - 1] == '\r')
        return "\r\n";
    return "\n";
}

} // namespace

std::optional<std::string> ProfileText::read(std::string_view section, std::string_view key) const {
    std::vector<Line> lines = splitLines(text_);
    auto range = findSection(text_, lines, section);
    if (!range)
        return std::nullopt;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        auto kv = keyLine(std::string_view(text_).substr(lines[i].begin, lines[i].content));
        if (!kv || !sameName(kv->key, key))
            continue;
        std::string_view v = kv->value;
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        return std::string(v);
    }
    return std::nullopt;
}

void ProfileText::write(std::string_view section, std::string_view key, std::string_view value) {
    std::string clean(value);
    for (char& c : clean)
        if (c == '\r' || c == '\n')
            c = ' ';
    const std::string eol = lineEnding(text_);
    const std::string entry = std::string(key) + "=" + clean;
    std::vector<Line> lines = splitLines(text_);

    auto range = findSection(text_, lines, section);
    if (!range) {
        // Text ending without a newline is given one first. A lone CR at the end is completed with
        // LF rather than followed by a second ending.
        if (!text_.empty() && text_.back() != '\n')
            text_ += text_.back() == '\r' ? "\n" : eol;
        text_ += "[" + std::string(section) + "]" + eol + entry + eol;
        return;
    }
    // Starting at the header means a section with no keys takes the new key right after its
    // header.
    std::size_t lastKey = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        auto kv = keyLine(std::string_view(text_).substr(lines[i].begin, lines[i].content));
        if (!kv)
            continue;
        lastKey = i;
        if (sameName(kv->key, key)) {
            // Only the content span is replaced, so the line keeps its own ending: "Name =
            // old\r\n" becomes "Name=new\r\n", with the key written as passed.
            text_.replace(lines[i].begin, lines[i].content, entry);
            return;
        }
    }
    // A new key goes after the section's last key, ahead of any blank lines that follow.
    const Line& after = lines[lastKey];
    std::size_t at = after.begin + after.full;
    std::string insert = entry + eol;
    const bool endsInNewline = after.full > 0 && text_[after.begin + after.full - 1] == '\n';
    // For "[a]\r\nx=1" with no final ending, the new key y=2 is inserted as "\r\ny=2", leaving the
    // file again without a final ending. A last line that ends in a lone CR gets just "\n" first
    // to complete it.
    if (!endsInNewline) // the last line of the file had no line ending, or only its CR
        insert = (after.full > after.content ? std::string("\n") : eol) + entry;
    text_.insert(at, insert);
}

} // namespace pellamy::platform
