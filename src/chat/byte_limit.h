#pragma once
// A line edit's limit in UTF-8 bytes, for texts the host keeps or relays only so long:
// an edit that would take the text past the limit is refused, so the character that does
// not fit is never shown and a player sees where the text stops.

#include <QValidator>

#include <cstddef>

namespace pellamy::chat {

class ByteLimit : public QValidator {
public:
    ByteLimit(std::size_t bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
    State validate(QString& input, int&) const override {
        return static_cast<std::size_t>(input.toUtf8().size()) <= bytes_ ? Acceptable : Invalid;
    }

private:
    std::size_t bytes_;
};

} // namespace pellamy::chat
