// scrolltime: scrolling the running program's sheet, timed from outside with XTest and XDamage.
//
//   scrolltime -d :99 -n "Varnel Pro" -x X -y Y [-m wheel|burst|drag|keys] [-N steps] [-r rate_hz]
//              [-X barX -Y barY -s drag_px] [-K key,key,... [-S 1]]
//
// wheel  N wheel notches down over the window point (X,Y), then N back up, one at a time. Each notch
//        is timed from just before its button press is flushed to the X server to the first and to
//        the last damage on the program's window; a notch's drawing ends after `quiet` ms without
//        damage. One line per notch.
// burst  N wheel notches down at `rate` per second without waiting (a flick of the wheel), then the
//        drawing is watched until it goes quiet; then the same back up. The time after each notch is
//        cut into frame slots of 1000/rate ms; a slot in which nothing is drawn is a missed frame.
//        One summary line per flick.
// drag   presses the scrollbar's thumb at (barX,barY) and drags it down N times by `drag_px`
//        pixels, then back up, timing each move like a notch; then releases it. One line per move.
// keys   N taps of the keys of the list in turn (X keysym names), each pressed and released at once
//        as a typing hand does (with Shift held for -S 1) and timed like a notch. One line per tap.
//
// The window is the largest viewable one whose name holds the pattern: a program may keep small
// windows of the same name (a 1 × 1 one), which take neither the keys nor the drawing.
//
// Build: cc -O2 -o scrolltime scrolltime.c -lX11 libXdamage.so.1 libXtst.so.6 (the development
// headers of XDamage and XTest are not needed: the few declarations used are below).
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include "find_window.h"

typedef XID Damage;
typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    Drawable drawable;
    Damage damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
} XDamageNotifyEvent;
Bool XDamageQueryExtension(Display*, int*, int*);
Damage XDamageCreate(Display*, Drawable, int);
Bool XTestFakeButtonEvent(Display*, unsigned int, Bool, unsigned long);
Bool XTestFakeKeyEvent(Display*, unsigned int, Bool, unsigned long);
Bool XTestFakeMotionEvent(Display*, int, int, int, unsigned long);

enum { kRawRectangles = 0, kWheelUp = 4, kWheelDown = 5, kMaxDamage = 65536 };

static Display* d;
static int damageEvent;
static double quietMs = 80.0;

static double nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The damage seen since a start time: when each piece came (ms after the start) and how much.
typedef struct {
    double at[kMaxDamage];
    int count;
    long area;
} DamageLog;

static DamageLog seen;

// Collects damage from `t0` on until `untilMs` after it, or until the drawing has been quiet for
// `quiet` ms.
static void collect(double t0, double untilMs, double quiet)
{
    seen.count = 0;
    seen.area = 0;
    const int fd = ConnectionNumber(d);
    for (;;) {
        const double t = nowMs() - t0;
        if (t > untilMs)
            break;
        const double last = seen.count ? seen.at[seen.count - 1] : -1.0;
        if (last >= 0.0 && t - last > quiet)
            break;
        if (!XPending(d)) {
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            struct timeval tv = {0, 500};
            select(fd + 1, &fds, NULL, NULL, &tv);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != damageEvent)
            continue;
        const XDamageNotifyEvent* de = (const XDamageNotifyEvent*)&e;
        if (seen.count < kMaxDamage)
            seen.at[seen.count++] = nowMs() - t0;
        seen.area += (long)de->area.width * de->area.height;
        if (getenv("SCROLLTIME_RECTS"))
            fprintf(stderr, "  damage +%.2fms %dx%d+%d+%d\n", seen.at[seen.count - 1], de->area.width,
                    de->area.height, de->area.x, de->area.y);
    }
}

static void drain(double ms)
{
    collect(nowMs(), ms, 1e9);
}

static void wheel(int button)
{
    XTestFakeButtonEvent(d, (unsigned)button, True, 0);
    XTestFakeButtonEvent(d, (unsigned)button, False, 0);
    XFlush(d);
}

static void printStep(const char* what, int i, const char* dir)
{
    const double first = seen.count ? seen.at[0] : -1.0;
    const double last = seen.count ? seen.at[seen.count - 1] : -1.0;
    printf("%s %d dir=%s first_ms=%.2f last_ms=%.2f events=%d area_px=%ld\n", what, i, dir, first, last, seen.count,
           seen.area);
    fflush(stdout);
}

static void wheelSteps(int n)
{
    for (int pass = 0; pass < 2; ++pass) {
        const int button = pass == 0 ? kWheelDown : kWheelUp;
        for (int i = 0; i < n; ++i) {
            const double t0 = nowMs();
            wheel(button);
            collect(t0, 2000.0, quietMs);
            printStep("wheel", i, pass == 0 ? "down" : "up");
            drain(100.0);
        }
    }
}

static void burst(int n, double rate, int button)
{
    const double slot = 1000.0 / rate;
    const double t0 = nowMs();
    // The notches go out on their own schedule; damage read in between is kept in order.
    DamageLog all = {.count = 0, .area = 0};
    for (int i = 0; i < n; ++i) {
        const double due = i * slot;
        const double start = nowMs();
        if (due > start - t0) {
            collect(start, due - (start - t0), 1e9);
            for (int k = 0; k < seen.count && all.count < kMaxDamage; ++k)
                all.at[all.count++] = seen.at[k] + (start - t0);
        }
        wheel(button);
    }
    const double sent = nowMs() - t0;
    const double watchFrom = nowMs();
    collect(watchFrom, 3000.0, quietMs);
    for (int k = 0; k < seen.count && all.count < kMaxDamage; ++k)
        all.at[all.count++] = seen.at[k] + (watchFrom - t0);
    // A slot is the time from one notch to the next; the last notch's slot ends one slot later.
    int missed = 0;
    for (int i = 0; i < n; ++i) {
        const double from = i * slot, to = (i + 1) * slot;
        int drawn = 0;
        for (int k = 0; k < all.count && !drawn; ++k)
            drawn = all.at[k] >= from && all.at[k] < to;
        missed += !drawn;
    }
    // Frames: damage pieces less than 2 ms apart belong to one flush of the window.
    int frames = 0;
    double longestGap = 0.0, previous = -1.0;
    for (int k = 0; k < all.count; ++k) {
        if (previous < 0.0 || all.at[k] - previous > 2.0) {
            ++frames;
            if (previous >= 0.0 && all.at[k] < n * slot && all.at[k] - previous > longestGap)
                longestGap = all.at[k] - previous;
        }
        previous = all.at[k];
    }
    const double last = all.count ? all.at[all.count - 1] : -1.0;
    printf("burst dir=%s notches=%d rate_hz=%.0f sent_ms=%.1f frames=%d slots_missed=%d longest_gap_ms=%.2f "
           "first_ms=%.2f last_after_final_notch_ms=%.2f\n",
           button == kWheelDown ? "down" : "up", n, rate, sent, frames, missed, longestGap, all.count ? all.at[0] : -1.0,
           last >= 0.0 ? last - (n - 1) * slot : -1.0);
    fflush(stdout);
}

static void keyTaps(int n, const char* list, int shift)
{
    KeySym keys[32];
    int count = 0;
    char buffer[256];
    snprintf(buffer, sizeof buffer, "%s", list);
    for (char* name = strtok(buffer, ","); name && count < 32; name = strtok(NULL, ","))
        keys[count++] = XStringToKeysym(name);
    if (count == 0)
        return;
    const KeyCode shiftKey = XKeysymToKeycode(d, XK_Shift_L);
    for (int i = 0; i < n; ++i) {
        const KeyCode key = XKeysymToKeycode(d, keys[i % count]);
        if (shift) {
            XTestFakeKeyEvent(d, shiftKey, True, 0);
            XFlush(d);
        }
        const double t0 = nowMs();
        XTestFakeKeyEvent(d, key, True, 0);
        XTestFakeKeyEvent(d, key, False, 0);
        XFlush(d);
        if (shift) {
            XTestFakeKeyEvent(d, shiftKey, False, 0);
            XFlush(d);
        }
        collect(t0, 2000.0, quietMs);
        printStep("key", i, XKeysymToString(keys[i % count]));
        drain(150.0);
    }
}

static void drag(Window win, int x, int y, int n, int px)
{
    int rx, ry;
    Window child;
    XTranslateCoordinates(d, win, DefaultRootWindow(d), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XFlush(d);
    drain(300.0);
    int at = ry;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            at += pass == 0 ? px : -px;
            const double t0 = nowMs();
            XTestFakeMotionEvent(d, DefaultScreen(d), rx, at, 0);
            XFlush(d);
            collect(t0, 2000.0, quietMs);
            printStep("drag", i, pass == 0 ? "down" : "up");
            drain(100.0);
        }
    }
    XTestFakeButtonEvent(d, 1, False, 0);
    XFlush(d);
    drain(300.0);
}

int main(int argc, char** argv)
{
    const char* display = getenv("DISPLAY");
    const char* pattern = "Varnel Pro";
    const char* mode = "wheel";
    const char* keys = "";
    int shift = 0;
    int x = 700, y = 500, n = 30, barX = -1, barY = -1, dragPx = 4;
    double rate = 60.0;
    for (int i = 1; i + 1 < argc; ++i) {
        const char* a = argv[i];
        const char* v = argv[++i];
        if (!strcmp(a, "-d"))
            display = v;
        else if (!strcmp(a, "-n"))
            pattern = v;
        else if (!strcmp(a, "-m"))
            mode = v;
        else if (!strcmp(a, "-x"))
            x = atoi(v);
        else if (!strcmp(a, "-y"))
            y = atoi(v);
        else if (!strcmp(a, "-N"))
            n = atoi(v);
        else if (!strcmp(a, "-r"))
            rate = atof(v);
        else if (!strcmp(a, "-X"))
            barX = atoi(v);
        else if (!strcmp(a, "-Y"))
            barY = atoi(v);
        else if (!strcmp(a, "-s"))
            dragPx = atoi(v);
        else if (!strcmp(a, "-q"))
            quietMs = atof(v);
        else if (!strcmp(a, "-K"))
            keys = v;
        else if (!strcmp(a, "-S"))
            shift = atoi(v);
        else {
            fprintf(stderr, "unknown option %s\n", a);
            return 2;
        }
    }
    if (n < 1 || n > 1000 || rate <= 0.0 || rate > 1000.0) {
        fprintf(stderr, "steps must lie in 1..1000 and the rate in 0..1000 Hz\n");
        return 2;
    }
    d = XOpenDisplay(display);
    if (!d)
        return 2;
    int error;
    if (!XDamageQueryExtension(d, &damageEvent, &error))
        return 2;
    long area = 0;
    const Window win = findWindow(d, DefaultRootWindow(d), pattern, &area);
    if (!win) {
        fprintf(stderr, "no window\n");
        return 1;
    }
    XDamageCreate(d, win, kRawRectangles);
    int rx, ry;
    Window child;
    XTranslateCoordinates(d, win, DefaultRootWindow(d), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, 0);
    XFlush(d);
    drain(300.0);  // the hover look under the pointer settles before the first notch
    if (!strcmp(mode, "wheel")) {
        wheelSteps(n);
    } else if (!strcmp(mode, "burst")) {
        burst(n, rate, kWheelDown);
        drain(300.0);
        burst(n, rate, kWheelUp);
    } else if (!strcmp(mode, "keys")) {
        XSetInputFocus(d, win, RevertToParent, CurrentTime);
        XFlush(d);
        drain(300.0);
        keyTaps(n, keys, shift);
    } else if (!strcmp(mode, "drag")) {
        if (barX < 0 || barY < 0) {
            fprintf(stderr, "drag needs -X and -Y: the scrollbar thumb\n");
            return 2;
        }
        drag(win, barX, barY, n, dragPx);
    } else {
        fprintf(stderr, "unknown mode %s\n", mode);
        return 2;
    }
    XCloseDisplay(d);
    return 0;
}
