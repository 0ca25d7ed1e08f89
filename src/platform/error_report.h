#pragma once
// The last stop for an exception that escapes an event handler: it is reported and the
// event loop goes on. The program installs a sink that shows a message box; the default
// writes to standard error, which is what a window-less host wants.

#include <functional>
#include <string>

namespace pellamy::platform {

using ErrorSink = std::function<void(const std::string& text)>;

// Replaces the sink and returns the previous one.
ErrorSink setErrorSink(ErrorSink sink);
void reportUnhandled(const std::string& text);

template <class F> void guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        reportUnhandled(e.what());
    } catch (...) {
        reportUnhandled("Unknown exception");
    }
}

} // namespace pellamy::platform
