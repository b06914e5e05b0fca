// waittime: what the running program makes a user wait for besides drawing, timed from outside.
//
//   waittime -d :99 -n "Varnel Pro" -m sound -f AUDIOFILE [-K space] [-N 30] [-p play_ms] [-b frames]
//   waittime -d :99 -n "Varnel Pro" -m pdf -o FOLDER -x X -y Y [-N 2] [-u DX -v DY]
//
// sound  The program plays through SDL's disk audio driver (SDL_AUDIODRIVER=disk), which writes every
//        buffer it mixes, 32-bit float stereo, to AUDIOFILE. N times: once the file has stayed silent
//        for a while, and after a random pause that lets the key fall anywhere in the driver's period,
//        the key (default space) is tapped, and the time from just before the key press is flushed to
//        the X server to the moment the first sample that is not silent lands in the file is printed
//        (in_file_ms), and the moment the driver took the buffer that holds it from the program
//        (first_sound_ms): the driver writes through a stdio buffer of its own, which holds every
//        second buffer of `frames` (the program's buffer size, default 512) for one period. After
//        play_ms (default 400) the key is tapped again to stop. One line per press.
// pdf    N times: a click at the window point (X,Y) (the tool bar's PDF button) starts the export; the
//        export builds the document, then asks where to save it in a dialog. The time from the click to
//        the dialog's first drawing is what the program makes the user wait before the question; a
//        click on its Save button (DX, DY from the dialog's lower right corner, default 55, 53) takes
//        the name it offers, and the time from that click to the PDF file written and closed in FOLDER
//        (watched with inotify) is the wait after it. Their sum is the export's wait. No key is
//        pressed: the display's input method reads its tables at the first key a program gets, which
//        is no part of an export. The file is removed after each export, so that the next one is not
//        asked to replace it. One line per export.
//
// The window is the largest viewable one whose name holds the pattern: a program may keep small
// windows of the same name (a 1 × 1 one), which take neither the keys nor the clicks.
//
// Build: cc -O2 -o waittime waittime.c -lX11 libXdamage.so.1 libXtst.so.6 (the development headers of
// XDamage and XTest are not needed: the few declarations used are below).
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "find_window.h"

typedef XID Damage;
Bool XDamageQueryExtension(Display*, int*, int*);
Damage XDamageCreate(Display*, Drawable, int);
Bool XTestFakeButtonEvent(Display*, unsigned int, Bool, unsigned long);
Bool XTestFakeKeyEvent(Display*, unsigned int, Bool, unsigned long);
Bool XTestFakeMotionEvent(Display*, int, int, int, unsigned long);

enum { kRawRectangles = 0 };

static Display* d;
static int damageEvent;

static double nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void sleepMs(double ms)
{
    if (ms <= 0.0)
        return;
    struct timespec ts = {(time_t)(ms / 1000.0), (long)((ms - 1000.0 * (time_t)(ms / 1000.0)) * 1e6)};
    while (nanosleep(&ts, &ts) && errno == EINTR) {
    }
}

static void tap(KeyCode key)
{
    XTestFakeKeyEvent(d, key, True, 0);
    XTestFakeKeyEvent(d, key, False, 0);
    XFlush(d);
}

// ---- sound --------------------------------------------------------------------------------------

// The audio file, read as it grows.
static int audio = -1;
static int audioWatch = -1;
static off_t audioAt = 0;
// Where the first sample that is not silent lies in the file, once read; -1 before.
static off_t loudAt = -1;

// Reads what was appended since the last read; true when a sample in it is not silent (its place
// then goes into loudAt).
static int readAppended(void)
{
    static float buffer[16384];
    for (;;) {
        const ssize_t got = pread(audio, buffer, sizeof buffer, audioAt);
        if (got <= 0)
            return 0;
        const ssize_t count = got / (ssize_t)sizeof(float);
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer[i] != 0.0f) {
                loudAt = audioAt + i * (off_t)sizeof(float);
                audioAt += count * (off_t)sizeof(float);
                return 1;
            }
        }
        audioAt += count * (off_t)sizeof(float);
        if (got < (ssize_t)sizeof buffer)
            return 0;
    }
}

// Waits up to `ms` for the file to grow (an inotify event), then reads what came.
static int waitAppended(double ms)
{
    struct pollfd p = {audioWatch, POLLIN, 0};
    if (poll(&p, 1, (int)ms) > 0) {
        char events[4096];
        while (read(audioWatch, events, sizeof events) > 0) {
        }
    }
    return readAppended();
}

// Waits until the file has grown by `quietMs` of silence in a row (the stopped song and its reverb
// have died away). Returns the time one buffer of `bufferBytes` took to arrive meanwhile.
static double waitForSilence(double quietMs, off_t bufferBytes)
{
    const off_t quietBytes = (off_t)(quietMs * 44.1) * 8;
    off_t silentFrom = audioAt;
    const off_t from = audioAt;
    const double t0 = nowMs();
    while (audioAt - silentFrom < quietBytes && nowMs() - t0 < 10000.0) {
        if (waitAppended(50.0))
            silentFrom = audioAt;
    }
    return audioAt > from ? (nowMs() - t0) * (double)bufferBytes / (double)(audioAt - from) : 0.0;
}

// The driver hands each buffer to a stdio stream whose own buffer is as large: every second one is
// held there and written with the next, one period after the driver took it. A buffer followed in the
// file within a few milliseconds by the next one was such a held one.
static double heldFor(off_t bufferBytes, double period)
{
    const off_t next = (loudAt / bufferBytes + 2) * bufferBytes;
    const double until = nowMs() + 3.0;
    while (audioAt < next && nowMs() < until)
        waitAppended(1.0);
    return audioAt >= next ? period : 0.0;
}

static int soundPresses(const char* file, const char* keyName, int n, double playMs, off_t bufferBytes)
{
    audio = open(file, O_RDONLY);
    audioWatch = inotify_init1(IN_NONBLOCK);
    if (audio < 0 || audioWatch < 0 || inotify_add_watch(audioWatch, file, IN_MODIFY) < 0) {
        fprintf(stderr, "cannot watch %s\n", file);
        return 1;
    }
    struct stat st;
    fstat(audio, &st);
    audioAt = st.st_size / 8 * 8;
    const KeyCode key = XKeysymToKeycode(d, XStringToKeysym(keyName));
    srand((unsigned)nowMs());
    for (int i = 0; i < n; ++i) {
        const double period = waitForSilence(500.0, bufferBytes);
        // Anywhere in the driver's period (512 frames last 11.6 ms, the largest choice 186 ms).
        sleepMs(rand() % 200);
        if (readAppended()) {
            --i;
            continue;
        }
        const double t0 = nowMs();
        tap(key);
        double seen = -1.0, held = 0.0;
        while (nowMs() - t0 < 3000.0) {
            if (waitAppended(100.0)) {
                seen = nowMs() - t0;
                held = heldFor(bufferBytes, period);
                break;
            }
        }
        printf("sound %d key=%s first_sound_ms=%.2f in_file_ms=%.2f period_ms=%.2f\n", i, keyName,
               seen >= 0.0 ? seen - held : -1.0, seen, period);
        fflush(stdout);
        sleepMs(playMs);
        tap(key);
    }
    return 0;
}

// ---- pdf ----------------------------------------------------------------------------------------

// The next event before `until` into `e`; 0 when none came.
static int nextEvent(double until, XEvent* e)
{
    const int fd = ConnectionNumber(d);
    while (nowMs() < until) {
        if (XPending(d)) {
            XNextEvent(d, e);
            return 1;
        }
        struct pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, 1);
    }
    return 0;
}

// The next window mapped on the display other than `main`, within `ms`; 0 when none.
static Window nextMapped(Window main, double ms)
{
    const double until = nowMs() + ms;
    XEvent e;
    while (nextEvent(until, &e))
        if (e.type == MapNotify && e.xmap.window != main && !e.xmap.override_redirect)
            return e.xmap.window;
    return 0;
}

// The time of the first damage on any window within `ms` of now; -1 when none.
static double firstDamage(double ms)
{
    const double until = nowMs() + ms;
    XEvent e;
    while (nextEvent(until, &e))
        if (e.type == damageEvent)
            return nowMs();
    return -1.0;
}

static void drainEvents(double ms)
{
    const double until = nowMs() + ms;
    XEvent e;
    while (nextEvent(until, &e)) {
    }
}

// Waits up to `ms` for a PDF file to be finished in the watched folder: written and closed there, or
// moved there once written, or linked there once written (the program writes an unnamed file, syncs
// it and then gives it its name). Its name goes into `name`.
static int pdfWritten(int watch, double ms, char* name, size_t size)
{
    const double until = nowMs() + ms;
    while (nowMs() < until) {
        struct pollfd p = {watch, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0)
            continue;
        char events[8192] __attribute__((aligned(__alignof__(struct inotify_event))));
        const ssize_t got = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const struct inotify_event* e = (const struct inotify_event*)(events + at);
            const size_t length = e->len ? strlen(e->name) : 0;
            if (length > 4 && !strcmp(e->name + length - 4, ".pdf")) {
                snprintf(name, size, "%s", e->name);
                return 1;
            }
            at += (ssize_t)(sizeof *e + e->len);
        }
    }
    return 0;
}

static void click(Window w, int x, int y)
{
    int rx, ry;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XFlush(d);
}

static int pdfExports(Window main, const char* folder, int x, int y, int n, int saveDx, int saveDy)
{
    const int watch = inotify_init1(IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, folder, IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
        fprintf(stderr, "cannot watch %s\n", folder);
        return 1;
    }
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    for (int i = 0; i < n; ++i) {
        drainEvents(300.0);
        const double t0 = nowMs();
        click(main, x, y);
        const Window dialog = nextMapped(main, 20000.0);
        if (!dialog) {
            printf("pdf %d no_dialog\n", i);
            fflush(stdout);
            return 1;
        }
        XDamageCreate(d, dialog, kRawRectangles);
        const double shown = firstDamage(5000.0);
        // The dialog is done drawing before a hand answers it.
        drainEvents(700.0);
        XWindowAttributes a;
        XGetWindowAttributes(d, dialog, &a);
        const double t1 = nowMs();
        click(dialog, a.width - saveDx, a.height - saveDy);
        char name[512] = "";
        const int written = pdfWritten(watch, 20000.0, name, sizeof name);
        const double done = nowMs();
        const double ask = shown >= 0.0 ? shown - t0 : -1.0;
        const double write = written ? done - t1 : -1.0;
        printf("pdf %d click_to_dialog_ms=%.2f save_to_file_ms=%.2f wait_ms=%.2f file=%s\n", i, ask, write,
               ask >= 0.0 && write >= 0.0 ? ask + write : -1.0, name);
        fflush(stdout);
        if (written) {
            char path[4096];
            snprintf(path, sizeof path, "%s/%s", folder, name);
            unlink(path);
        }
        // The saved message and the print look's end settle before the next export.
        drainEvents(2500.0);
    }
    return 0;
}

int main(int argc, char** argv)
{
    const char* display = getenv("DISPLAY");
    const char* pattern = "Varnel Pro";
    const char* mode = "sound";
    const char* file = NULL;
    const char* folder = NULL;
    const char* key = "space";
    int x = -1, y = -1, n = 30, saveDx = 55, saveDy = 53;
    double playMs = 400.0;
    off_t bufferBytes = 512 * 8;
    for (int i = 1; i + 1 < argc; ++i) {
        const char* a = argv[i];
        const char* v = argv[++i];
        if (!strcmp(a, "-d"))
            display = v;
        else if (!strcmp(a, "-n"))
            pattern = v;
        else if (!strcmp(a, "-m"))
            mode = v;
        else if (!strcmp(a, "-f"))
            file = v;
        else if (!strcmp(a, "-o"))
            folder = v;
        else if (!strcmp(a, "-K"))
            key = v;
        else if (!strcmp(a, "-x"))
            x = atoi(v);
        else if (!strcmp(a, "-y"))
            y = atoi(v);
        else if (!strcmp(a, "-u"))
            saveDx = atoi(v);
        else if (!strcmp(a, "-v"))
            saveDy = atoi(v);
        else if (!strcmp(a, "-N"))
            n = atoi(v);
        else if (!strcmp(a, "-p"))
            playMs = atof(v);
        else if (!strcmp(a, "-b"))
            bufferBytes = (off_t)atoi(v) * 8;
        else {
            fprintf(stderr, "unknown option %s\n", a);
            return 2;
        }
    }
    if (n < 1 || n > 1000) {
        fprintf(stderr, "steps must lie in 1..1000\n");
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
    int result = 2;
    if (!strcmp(mode, "sound") && file) {
        XSetInputFocus(d, win, RevertToParent, CurrentTime);
        XFlush(d);
        result = soundPresses(file, key, n, playMs, bufferBytes > 0 ? bufferBytes : 4096);
    } else if (!strcmp(mode, "pdf") && folder && x >= 0 && y >= 0) {
        result = pdfExports(win, folder, x, y, n, saveDx, saveDy);
    } else {
        fprintf(stderr, "sound needs -f, pdf needs -o, -x and -y\n");
    }
    XCloseDisplay(d);
    return result;
}
