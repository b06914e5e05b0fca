#pragma once

#include <thread>

class QWidget;

// Readies a top-level window's drawing buffer while the views inside it are still being built, so
// that the first frame waits neither for the buffer's memory nor for the display server's own copy
// of the window. The first use of each page of a fresh buffer costs a page fault; a window of
// 1400 × 900 pixels has more than a thousand of them, and left to the first paint they delay the
// frame. They are taken here on a thread of their own while the main thread builds the views.
class WindowBufferWarmup {
public:
    // Creates the window's native surface and its buffer at the window's present size. The window
    // must not be shown yet.
    explicit WindowBufferWarmup(QWidget* window);
    ~WindowBufferWarmup();

    WindowBufferWarmup(const WindowBufferWarmup&) = delete;
    WindowBufferWarmup& operator=(const WindowBufferWarmup&) = delete;

    // Returns once every page of the buffer has been touched; call it before the window is shown.
    void wait();

private:
    std::thread toucher_;
};
