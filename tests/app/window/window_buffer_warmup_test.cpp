#include "app/window/window_buffer_warmup.h"

#include <QBackingStore>
#include <QColor>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace window_buffer_warmup_test {

namespace {

class Filled : public QWidget {
public:
    explicit Filled(QColor colour, QWidget* parent = nullptr) : QWidget(parent), colour_(colour) {}
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), colour_);
    }

private:
    QColor colour_;
};

QImage* bufferOf(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    return store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
}

// Which image a buffer is: the serial number part of its cache key, never given to another image,
// unlike an address, which a new buffer may reuse.
qint64 identityOf(const QImage& image)
{
    return image.cacheKey() >> 32;
}

} // namespace

// Run under ThreadSanitizer as well (test_threads), where the flush's read of the buffer, made inside
// Qt, is told to the sanitizer: a write of the warm-up's thread not ordered after it is reported.
TEST(WindowBufferWarmup, TheFirstPaintGoesIntoTheBufferReadiedBeforeTheChildrenWereMade)
{
    Filled window(QColor(0x29, 0x2A, 0x33));
    window.resize(320, 200);
    WindowBufferWarmup warmup(&window);
    QImage* readied = bufferOf(window);
    ASSERT_NE(readied, nullptr);
    EXPECT_EQ(readied->size(), QSize(320, 200));
    const qint64 readiedIdentity = identityOf(*readied);

    // Made after the buffer, as the main window's views are.
    auto* child = new Filled(QColor(0xE4, 0xE6, 0xED), &window);
    child->setGeometry(300, 180, 20, 20);
    warmup.wait();

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    QImage* painted = bufferOf(window);
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(identityOf(*painted), readiedIdentity) << "the first paint made a buffer of its own";
    EXPECT_EQ(painted->pixelColor(0, 0), QColor(0x29, 0x2A, 0x33));
    EXPECT_EQ(painted->pixelColor(299, 179), QColor(0x29, 0x2A, 0x33));
    EXPECT_EQ(painted->pixelColor(319, 199), QColor(0xE4, 0xE6, 0xED));
    EXPECT_GE(child->paints, 1);
}

TEST(WindowBufferWarmup, LeavesChildrenAndShownWindowsAlone)
{
    // A child has no buffer of its own: its window is not created on its behalf.
    Filled window(Qt::black);
    window.resize(120, 80);
    Filled child(Qt::white, &window);
    {
        WindowBufferWarmup warmup(&child);
    }
    EXPECT_FALSE(window.testAttribute(Qt::WA_WState_Created));

    // A window already on the screen keeps the buffer it paints into.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    const qint64 before = identityOf(*bufferOf(window));
    window.resize(200, 100);
    {
        WindowBufferWarmup warmup(&window);
    }
    EXPECT_EQ(identityOf(*bufferOf(window)), before);
    EXPECT_EQ(bufferOf(window)->size(), QSize(120, 80));
}

} // namespace window_buffer_warmup_test
