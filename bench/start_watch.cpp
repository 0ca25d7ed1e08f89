// Starts a program on the X server of $DISPLAY and watches it from the outside: the time
// from the start of the process to the mapping of its first top-level window (a window of
// that process, mapped on the root, not a menu or tooltip), then its memory a fixed time
// after the start, then it ends the program (SIGTERM). Prints one line:
//
//     <ms to the mapped window> <resident KiB> <proportional KiB>
//
//     bench_start_watch [--title TEXT] [--after-ms N] -- PROGRAM [ARGUMENTS...]
//
// --title waits for a window of that title (default: the first one); --after-ms is when the
// memory is read, counted from the start (default 2000). The watcher subscribes to the
// root window's map notifications before the program starts, so no mapping is missed, and
// the time is taken when the X server reports it, not by polling.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::optional<long> cardinalProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success)
        return std::nullopt;
    std::optional<long> value;
    if (data && format == 32 && count == 1)
        value = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return value;
}

std::string title(Display* display, Window window) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return text;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        text = name;
        XFree(name);
    }
    return text;
}

// A line "Key:   1234 kB" of a /proc file, in KiB; -1 when absent.
long procValue(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

void endChild(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    std::string wanted;
    long afterMs = 2000;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--title" && first + 1 < argc)
            wanted = argv[++first];
        else if (arg == "--after-ms" && first + 1 < argc)
            afterMs = std::strtol(argv[++first], nullptr, 10);
        else if (arg == "--") {
            ++first;
            break;
        } else
            break;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--title TEXT] [--after-ms N] -- PROGRAM [ARGUMENTS...]\n",
                     argv[0]);
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "start_watch: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("start_watch: fork");
        return 1;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        std::perror("start_watch: exec");
        _exit(127);
    }

    std::optional<Clock::duration> mapped;
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    while (!mapped && Clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "start_watch: %s ended before showing a window\n", argv[first]);
            return 1;
        }
        if (!XPending(display)) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify || event.xmap.event != root || event.xmap.override_redirect)
            continue;
        const Clock::time_point at = Clock::now();
        const Window window = event.xmap.window;
        if (cardinalProperty(display, window, pidAtom) != pid)
            continue;
        if (!wanted.empty() && title(display, window) != wanted)
            continue;
        mapped = at - start;
    }
    if (!mapped) {
        std::fprintf(stderr, "start_watch: no window within 20 s\n");
        endChild(pid);
        return 1;
    }

    std::this_thread::sleep_until(start + std::chrono::milliseconds(afterMs));
    const std::string proc = "/proc/" + std::to_string(pid);
    const long rss = procValue(proc + "/status", "VmRSS");
    const long pss = procValue(proc + "/smaps_rollup", "Pss");
    endChild(pid);
    XCloseDisplay(display);
    std::printf("%.1f %ld %ld\n", std::chrono::duration<double, std::milli>(*mapped).count(), rss,
                pss);
    return rss < 0 ? 1 : 0;
}
