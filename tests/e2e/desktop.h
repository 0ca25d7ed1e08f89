#pragma once
// A client of the tests' X server: finds windows by title and types on the keyboard
// (XTest), as a user at the machine would.

#include "game_process.h"
#include "support/event_wait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <QSize>

#include <initializer_list>
#include <string>

namespace pellamy::e2e {

class Desktop {
public:
    Desktop() : display_(XOpenDisplay(XServer::display().toLocal8Bit().constData())) {}
    ~Desktop() {
        if (display_)
            XCloseDisplay(display_);
    }
    bool open() const { return display_ != nullptr; }

    // A mapped window whose title is exactly title, or 0.
    Window shown(const std::string& title) { return find(DefaultRootWindow(display_), title); }

    bool waitShown(const std::string& title) {
        return test::waitUntil([&] { return shown(title) != 0; }, 15000);
    }

    // Gives window the keyboard and presses the keys in order; the modifier is held
    // around the first key only.
    void type(Window window, std::initializer_list<KeySym> keys, KeySym modifier = 0) {
        XRaiseWindow(display_, window);
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
        test::settle(200); // the program takes in the focus before the keys arrive
        bool first = true;
        for (KeySym key : keys) {
            if (first && modifier)
                press(modifier, True);
            press(key, True);
            press(key, False);
            if (first && modifier)
                press(modifier, False);
            first = false;
            XSync(display_, False);
            test::settle(150); // a menu opens before the next key
        }
    }

    // The size of a window.
    QSize size(Window window) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes))
            return {};
        return {attributes.width, attributes.height};
    }

    // Clicks the left button at a point of the window, as the mouse would.
    void click(Window window, int x, int y) {
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY,
                              &child);
        XRaiseWindow(display_, window);
        XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
        XSync(display_, False);
        test::settle(100);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
        test::settle(100);
    }

private:
    void press(KeySym key, Bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down, CurrentTime);
    }

    std::string title(Window window) {
        std::string name;
        XTextProperty property;
        const Atom utf8Name = XInternAtom(display_, "_NET_WM_NAME", False);
        if (XGetTextProperty(display_, window, &property, utf8Name) && property.value) {
            name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
            XFree(property.value);
        } else if (XGetWMName(display_, window, &property) && property.value) {
            name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
            XFree(property.value);
        }
        return name;
    }

    Window find(Window parent, const std::string& wanted) {
        Window root = 0;
        Window up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, parent, &root, &up, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, children[i], &attributes) &&
                attributes.map_state == IsViewable && title(children[i]) == wanted)
                found = children[i];
            else
                found = find(children[i], wanted);
        }
        if (children)
            XFree(children);
        return found;
    }

    Display* display_;
};

} // namespace pellamy::e2e
