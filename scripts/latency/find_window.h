// The window of the program to time, shared by the latency timers.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <string.h>

// The largest viewable window below `w` whose name holds the pattern, with its area in `best`: a
// program may keep small windows of the same name (a 1 × 1 one), which take neither the keys nor
// the drawing.
static Window findWindow(Display* d, Window w, const char* pattern, long* best)
{
    Window found = 0;
    char* name = NULL;
    if (XFetchName(d, w, &name) && name) {
        const int match = strstr(name, pattern) != NULL;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable &&
            (long)a.width * a.height > *best) {
            *best = (long)a.width * a.height;
            found = w;
        }
    }
    Window root, parent, *kids = NULL;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        const Window inner = findWindow(d, kids[i], pattern, best);
        if (inner)
            found = inner;
    }
    if (kids)
        XFree(kids);
    return found;
}
