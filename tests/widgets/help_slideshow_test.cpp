/*
 * Drives the help slideshow as a user would, with keys and clicks sent to a real overlay in a real
 * window, and checks the index, the counter, the buttons and the closing signal. Time comes from a
 * fake clock, so opening and animation advance only when a test says so. The picture widget is
 * tested apart from the overlay, against a temporary asset folder that an environment variable
 * points to. The last tests read the program's own slide list and its picture files.
 */
#include "base/assets.h"
#include "base/fake_scheduler.h"
#include "i18n/qv_strings.h"
#include "model/note_input_keys.h"
#include "widgets/help_slideshow.h"

#include "support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace help_slideshow_test {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Titles and texts are numbered from 1 and of equal length for n below 10, so the slides need the
// same room. With neither a picture name nor a drawing they depend on no asset files.
std::vector<HelpSlide> plainSlides(int n)
{
    std::vector<HelpSlide> slides;
    for (int i = 1; i <= n; ++i)
        slides.push_back(HelpSlide{u"Titel %1"_s.arg(i), u"Text %1"_s.arg(i), std::nullopt, {}});
    return slides;
}

// Sends a key press and says whether the slideshow took it.
bool press(QWidget* w, int key, bool autoRepeat = false)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    // sendEvent delivers at once, so the event can live on the stack and its accepted flag is
    // final on return. Qt passes an ignored key press on to the parent widget, so false means that
    // nobody up the chain took it either.
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// An asset folder of its own for the test's life.
struct AssetFolder {
    // Saves the old value before the constructor's body replaces it. Picture widgets have to be
    // built after this object, or they would look in the program's own folder.
    AssetFolder() : before(qgetenv("VARNEL_ASSET_DIR"))
    {
        QDir(dir.path()).mkpath(u"images"_s);
        qputenv("VARNEL_ASSET_DIR", dir.path().toUtf8());
    }
    // Runs before the members are destroyed: the variable points back to the old folder by the
    // time the temporary one is deleted.
    ~AssetFolder() { qputenv("VARNEL_ASSET_DIR", before); }
    QString file(const QString& name) const { return dir.filePath(u"images/"_s + name); }

    QTemporaryDir dir;
    QByteArray before;
};

// Keeps a shown window of fixed size, since card positions and visibility are checked against it.
struct SlideshowFixture : ::testing::Test {
    SlideshowFixture()
    {
        window.resize(900, 700);
        window.show();
    }
    // The result completes when the slideshow closes; tests that do not close it may ignore it.
    // The overlay is not returned by the call, so it is looked up among the window's children,
    // after the clock's flush.
    Pending<Done> open(std::vector<HelpSlide> slides)
    {
        const Pending<Done> closed = showHelpSlideshow(&window, clock, u"Kompass: Hilfe"_s, std::move(slides));
        clock.flush();
        overlay = window.findChild<HelpSlideshowOverlay*>();
        return closed;
    }

    // Declared before the window and so destroyed after it: the overlay, a child of the window, is
    // gone before its clock is.
    FakeScheduler clock;
    QWidget window;
    HelpSlideshowOverlay* overlay = nullptr;
};

TEST_F(SlideshowFixture, OneSlideHasNoWayToPage)
{
    open(plainSlides(1));
    // findChild gives null when no overlay was made; stop here rather than dereference it.
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->counterText(), u"1 / 1"_s);
    EXPECT_FALSE(overlay->previousButton()->isEnabled());
    EXPECT_FALSE(overlay->nextButton()->isEnabled());
    // The card sits in the middle of the window, 240 px wide.
    EXPECT_EQ(overlay->card()->width(), 240);
    EXPECT_EQ(overlay->card()->geometry().center().x(), window.rect().center().x());
}

TEST_F(SlideshowFixture, ArrowKeysPageWithoutWrappingAndAreTakenAtTheEndsToo)
{
    open(plainSlides(3));
    // On the first slide there is nothing to go back to: the key is taken, yet the index stays 0.
    // Right and Down then both go forward, 0 to 1 to 2.
    EXPECT_TRUE(press(overlay, Qt::Key_Left));
    EXPECT_EQ(overlay->index(), 0);
    EXPECT_TRUE(press(overlay, Qt::Key_Right));
    EXPECT_TRUE(press(overlay, Qt::Key_Down));
    EXPECT_EQ(overlay->index(), 2);
    EXPECT_EQ(overlay->counterText(), u"3 / 3"_s);
    EXPECT_FALSE(overlay->nextButton()->isEnabled());
    EXPECT_TRUE(overlay->previousButton()->isEnabled());
    EXPECT_TRUE(press(overlay, Qt::Key_Right));
    EXPECT_EQ(overlay->index(), 2);
    EXPECT_TRUE(press(overlay, Qt::Key_Up));
    EXPECT_EQ(overlay->index(), 1);
    // A held key's repeats do nothing; other keys go on to the window.
    EXPECT_TRUE(press(overlay, Qt::Key_Left, true));
    EXPECT_EQ(overlay->index(), 1);
    EXPECT_FALSE(press(overlay, Qt::Key_Space));
    EXPECT_FALSE(press(overlay, Qt::Key_A));
}

TEST_F(SlideshowFixture, EverySlideShowsItsWholeCardAfterPaging)
{
    open(plainSlides(3));
    const int first = overlay->card()->height();
    // The picture alone is 150 px high.
    ASSERT_GT(first, SlideImage::boxSize.height());
    // Shows slides 2, 3 and 2 again, so paging is checked in both directions and on the last
    // slide, where the next button is disabled but still has to be visible.
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) {
        press(overlay, key);
        SCOPED_TRACE(overlay->counterText().toStdString());
        EXPECT_EQ(overlay->card()->height(), first);
        EXPECT_TRUE(overlay->image()->isVisible());
        EXPECT_TRUE(overlay->nextButton()->isVisible());
        EXPECT_TRUE(overlay->card()->rect().contains(overlay->nextButton()->geometry()));
        EXPECT_EQ(overlay->image()->size(), SlideImage::boxSize);
    }
}

TEST_F(SlideshowFixture, TheNavigationButtonsPageByClick)
{
    open(plainSlides(2));
    QTest::mouseClick(overlay->nextButton(), Qt::LeftButton);
    EXPECT_EQ(overlay->index(), 1);
    // The disabled button ignores the click.
    QTest::mouseClick(overlay->nextButton(), Qt::LeftButton);
    EXPECT_EQ(overlay->index(), 1);
    QTest::mouseClick(overlay->previousButton(), Qt::LeftButton);
    EXPECT_EQ(overlay->index(), 0);
}

TEST_F(SlideshowFixture, AClickOnTheCardStaysAClickBesideItClosesOnce)
{
    const Pending<Done> closed = open(plainSlides(2));
    int done = 0;
    closed.then([&](const Done&) { ++done; });
    // The point is relative to the card. The click beside it further down is relative to the
    // overlay: with a 240 px card centred in 900 px, the card starts near x = 330, so (5, 5) is
    // well outside.
    QTest::mouseClick(overlay->card(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(closed.isComplete());
    EXPECT_TRUE(overlay->isVisible());
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(closed.isComplete());
    // The pointer is still used after closing, here and for the Escape press, so closing must hide
    // the overlay and not delete it on the spot.
    EXPECT_FALSE(overlay->isVisible());
    // Escape right after the click: nothing more.
    press(overlay, Qt::Key_Escape);
    EXPECT_EQ(done, 1);
}

TEST_F(SlideshowFixture, EscapeCloses)
{
    const Pending<Done> closed = open(plainSlides(2));
    EXPECT_TRUE(press(overlay, Qt::Key_Escape));
    EXPECT_TRUE(closed.isComplete());
}

TEST(SlideImage, TheDrawingElseTheGifElseThePngElseThePlaceholder)
{
    AssetFolder assets;
    FakeScheduler clock;
    QImage png(40, 30, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(assets.file(u"nur-png.png"_s)));
    // A one-pixel animated GIF of two frames, 100 ms and 200 ms long.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000"
                                               "ff00000000ff"
                                               "21f90400" "0a000000" "2c000000000100010000" "0202440100"
                                               "21f90400" "14000000" "2c000000000100010000" "02024c0100"
                                               "3b");
    QFile gifFile(assets.file(u"beides.gif"_s));
    ASSERT_TRUE(gifFile.open(QIODevice::WriteOnly));
    gifFile.write(gif);
    gifFile.close();
    // The same base name now exists as GIF and as PNG, which lets the animated case below show
    // that the GIF is preferred.
    ASSERT_TRUE(png.save(assets.file(u"beides.png"_s)));

    // Has both a drawing and a picture name whose files exist; the drawing has to win.
    const HelpSlide drawn{u"a"_s, u"b"_s, u"images/beides"_s, [](QPainter&, const QSizeF&) {}};
    EXPECT_EQ(SlideImage(drawn, 1, clock).shows(), SlideImage::Shows::drawing);
    const HelpSlide pngOnly{u"a"_s, u"b"_s, u"images/nur-png"_s, {}};
    SlideImage fallback(pngOnly, 2, clock);
    EXPECT_EQ(fallback.shows(), SlideImage::Shows::picture);
    EXPECT_EQ(fallback.frameCount(), 1);
    // The widget takes the box's size, not the picture's 40 by 30.
    EXPECT_EQ(fallback.size(), QSize(200, 150));
    const HelpSlide missing{u"a"_s, u"b"_s, u"images/fehlt"_s, {}};
    EXPECT_EQ(SlideImage(missing, 3, clock).shows(), SlideImage::Shows::placeholder);
    const HelpSlide none{u"a"_s, u"b"_s, std::nullopt, {}};
    EXPECT_EQ(SlideImage(none, 4, clock).shows(), SlideImage::Shows::placeholder);

    SlideImage animated(HelpSlide{u"a"_s, u"b"_s, u"images/beides"_s, {}}, 5, clock);
    // Comes last on purpose: without a GIF reader only the animation checks are skipped, and
    // everything above has already been tested.
    if (animated.frameCount() < 2)
        GTEST_SKIP() << "the system's image plug-ins read no animated GIF";
    EXPECT_EQ(animated.shows(), SlideImage::Shows::picture);
    EXPECT_EQ(animated.frame(), 0);
    // The first frame lasts until 100 ms and the second until 300 ms, so 250 ms falls in the
    // second.
    clock.advance(250ms);
    EXPECT_EQ(animated.frame(), 1);
}

TEST(SlideImage, APictureOfDoubleDensityIsHalvedFromAllItsPixels)
{
    AssetFolder assets;
    FakeScheduler clock;
    // One-pixel black and white columns: halved by taking every second pixel, the box would show
    // one of the two colours only.
    QImage stripes(400, 300, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ASSERT_TRUE(stripes.save(assets.file(u"streifen.png"_s)));
    SlideImage image(HelpSlide{u"a"_s, u"b"_s, u"images/streifen"_s, {}}, 2, clock);
    ASSERT_EQ(image.shows(), SlideImage::Shows::picture);
    const QColor middle = image.grab().toImage().pixelColor(100, 75);
    // Each box pixel covers one black and one white column, so averaging gives about (0 + 255) /
    // 2. Picking a single column would give 0 or 255, far outside the tolerance of 20.
    EXPECT_NEAR(middle.red(), 128, 20);
}

TEST(KompassHelpSlides, ElevenSlidesTheFirstDrawnTheOthersFromTheirPictures)
{
    const std::vector<HelpSlide> slides = kompassHelpSlides(QvStrings(AppLanguage::en), NoteInputScheme::varnel);
    ASSERT_EQ(slides.size(), 11u);
    EXPECT_EQ(slides[0].title, u"Compass"_s);
    EXPECT_TRUE(slides[0].builder);
    EXPECT_FALSE(slides[0].image);
    for (size_t i = 1; i < slides.size(); ++i) {
        EXPECT_FALSE(slides[i].builder) << i;
        // File names count from 1 and the index from 0: slides[1] belongs to slide_2, slides[10]
        // to slide_11.
        EXPECT_EQ(slides[i].image, u"images/k-help-slide_%1"_s.arg(i + 1));
    }
    EXPECT_EQ(slides[10].title, u"Delete and Escape"_s);
}

TEST(KompassHelpSlides, SlidesTwoToElevenShowTheProgramsPicturesInTheBoxsProportions)
{
    FakeScheduler clock;
    const std::vector<HelpSlide> slides = kompassHelpSlides(QvStrings(AppLanguage::de), NoteInputScheme::varnel);
    // Starts at 1 because the first slide has no picture name, and the name is dereferenced below.
    // No AssetFolder is set up, as the program's own files are wanted.
    for (size_t i = 1; i < slides.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(SlideImage(slides[i], int(i) + 1, clock).shows(), SlideImage::Shows::picture);
        // Twice the box: covering it crops nothing, and a screen of double density shows it sharp.
        EXPECT_EQ(QImageReader(assetFilePath(*slides[i].image + u".png"_s)).size(), SlideImage::boxSize * 2);
    }
}

TEST(KompassHelpSlides, TheNoteValueSlideShowsTheKeysOfTheActiveScheme)
{
    const auto valueSlide = [](NoteInputScheme scheme) {
        // The body is returned as a copy, since the list it comes from is a temporary. Index 7 is
        // the eighth slide; moving it in the list breaks this test.
        return kompassHelpSlides(QvStrings(AppLanguage::en), scheme)[7].body;
    };
    EXPECT_TRUE(valueSlide(NoteInputScheme::varnel).startsWith(u"The number keys change the note value: 1 = whole"_s));
    EXPECT_TRUE(valueSlide(NoteInputScheme::museScore).startsWith(u"The number keys change the note value: 7 = whole"_s));
    EXPECT_TRUE(valueSlide(NoteInputScheme::dorico).startsWith(u"The number keys change the note value: 8 = whole"_s));
}

} // namespace help_slideshow_test
