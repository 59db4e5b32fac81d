#include "CloseRequests.h"

#include <dlfcn.h>

#include <atomic>

#include <X11/Xlib.h>

namespace {

std::atomic<bool> requested{false};

bool isCloseRequest(Display* display, const XEvent& event)
{
    if (event.type != ClientMessage || event.xclient.format != 32)
        return false;
    // Only-if-exists lookups: whoever sent the request made both atoms.
    return event.xclient.message_type == XInternAtom(display, "WM_PROTOCOLS", True) &&
           static_cast<Atom>(event.xclient.data.l[0]) == XInternAtom(display, "WM_DELETE_WINDOW", True);
}

} // namespace

bool closeRequested() { return requested; }

// Every event Allegro's X thread reads passes here: this definition stands
// in for Xlib's (the executable's symbols come first) and hands each call
// on to it.  Allegro has no hook of its own for what it reads.
extern "C" int XNextEvent(Display* display, XEvent* event)
{
    using Next = int (*)(Display*, XEvent*);
    static const Next next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "XNextEvent"));
    const int result = next(display, event);
    if (isCloseRequest(display, *event))
        requested = true;
    return result;
}
