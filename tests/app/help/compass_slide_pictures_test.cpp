#include "compass_slide_pictures.h"

#include "i18n/qv_strings.h"
#include "model/note_input_keys.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "widgets/help_slideshow.h"

#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace compass_slide_pictures_test {

namespace {

// How many different colours a picture holds: a picture of the sheet holds paper, ink, the chord
// row's fill, the compass's blue and green, and the shades between them.
int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

// The pictures are made again whenever the look changes (scripts/slide_pictures.sh): the steps that
// set up each slide's scene must still lead the window where the slide's text says.
TEST(CompassSlidePictures, EachSlidesStepsLeadTheWindowWhereItsTextSaysAndArePictured)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts();
    const CompassSlidePictures taken = takeCompassSlidePictures();
    EXPECT_TRUE(taken.problems.isEmpty()) << taken.problems.join(u'\n').toStdString();

    const std::vector<HelpSlide> slides = kompassHelpSlides(QvStrings(AppLanguage::en), NoteInputScheme::varnel);
    ASSERT_EQ(taken.pictures.size(), 10u);
    for (size_t i = 0; i < taken.pictures.size(); ++i) {
        const CompassSlidePicture& p = taken.pictures[i];
        SCOPED_TRACE(p.slide);
        EXPECT_EQ(p.slide, int(i) + 2);
        EXPECT_EQ(p.assetPath, slides.at(size_t(p.slide - 1)).image.value_or(QString()));
        EXPECT_EQ(p.image.size(), QSize(compass_slide_pictures::kWidth, compass_slide_pictures::kHeight));
        EXPECT_GT(colourCount(p.image), 8) << "a picture of something, not an empty box";
    }

    QTemporaryDir assets;
    EXPECT_TRUE(writeCompassSlidePictures(taken, assets.path()).isEmpty());
    EXPECT_EQ(QImageReader(assets.filePath(QStringLiteral("images/k-help-slide_11.png"))).size(), QSize(400, 300));
}

} // namespace compass_slide_pictures_test
