/*
 * Keeps the process's one error sink in a function-local static; reportUnhandled passes text to
 * it, or writes to standard error when the sink is empty.
 */
#include "platform/error_report.h"

#include <cstdio>
#include <utility>

namespace pellamy::platform {

namespace {
ErrorSink& sink() {
    static ErrorSink current;
    return current;
}
} // namespace

ErrorSink setErrorSink(ErrorSink next) {
    return std::exchange(sink(), std::move(next));
}

void reportUnhandled(const std::string& text) {
    if (sink())
        sink()(text);
    else
        std::fprintf(stderr, "pellamy: %s\n", text.c_str());
}

} // namespace pellamy::platform
