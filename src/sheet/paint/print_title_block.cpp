/*
 * Lays out, measures and paints the heading above the first line. layoutFor() decides from text
 * widths where the parts stand; offsetY(), inkRects() and paint() each call it afresh and keep
 * nothing between calls, so their results agree only for the same song, settings, face, width and
 * meta flag. The height formulas mirror the steps paint() takes down the meta column and repeat
 * its literal numbers, so a size or gap changed in one place must be changed in the others too.
 */
#include "sheet/paint/print_title_block.h"
#include "sheet/engrave/sheet_common.h"

#include "i18n/qv_strings.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QFont>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace title_block {

namespace {

// layoutFor() measures with this style while paint() builds its own face with weight 700; the two
// weights must agree, or the title is centred and fitted by widths it does not have.
TextStyle titleStyle(const QString& family, double size)
{
    return TextStyle{.family = family, .size = size, .weight = 700, .italic = false, .lineHeight = 1.2};
}

TextStyle composerStyle(const QString& family)
{
    return TextStyle{.family = family, .size = 18.0, .weight = 400, .italic = true, .lineHeight = kComposerLineHeight};
}

// Greedy word wrap within a width; a word wider than the width gets a line of its own.
std::vector<QString> wrap(const TextMetrics& metrics, const QString& text, const TextStyle& style, double width)
{
    std::vector<QString> lines;
    // Each newline starts a new line, and an empty paragraph still yields an empty one. Empty text
    // therefore gives one line, not none, which is why callers test for an empty composer before
    // wrapping.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString next = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The test for a non-empty line lets a word that is too wide stand alone instead of
            // pushing an empty line before it. Callers that can't accept such an overflow check
            // widestWord() as well.
            if (!line.isEmpty() && metrics.width(next, style) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = next;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

QFont faceOf(const QString& family, double weight, bool italic)
{
    QFont f(family);
    f.setWeight(QFont::Weight(int(weight)));
    f.setItalic(italic);
    return ScaledTextLine::textFace(f, int(weight));
}

}  // namespace

QString family(Face face)
{
    switch (face) {
    case Face::formal: return QStringLiteral("Norfolk PlainChords Std");
    case Face::handwritten: return QStringLiteral("PetalumaScript");
    case Face::screen: break;
    }
    // Reached for the screen face; the return after the switch also covers a value that matches no
    // case.
    return QStringLiteral("IBM Plex Sans");
}

Face faceOf(PrintModeVariant variant)
{
    switch (variant) {
    case PrintModeVariant::formal: return Face::formal;
    case PrintModeVariant::handwritten: return Face::handwritten;
    case PrintModeVariant::off: break;
    }
    return Face::screen;
}

// Room above the baseline plus room below it, each the larger of what the feel equation and the 18
// px text need. Without swing this is 16.92 + 4.554 = 21.474, the same as 1.193 × 18; with swing
// it is 24.565 + 4.554 = 29.119.
double metaTempoLineHeight(bool isSwing)
{
    return std::max(isSwing ? 24.565 : 0.0, 16.92) + std::max(isSwing ? 2.635 : 0.0, 4.554);
}

double metaBlockHeightFor(SongFeel feel, bool hasPlayStyle)
{
    // The terms follow paint(): the tempo row, a 2 px gap, the key row (1.193 × 18 = 21.474) and,
    // when present, the play style row with its own gap (1.193 × 16 + 2 = 21.088). Straight feel
    // without a play style gives 44.948.
    return metaTempoLineHeight(feel == SongFeel::swing) + 2.0 + 21.474 + (hasPlayStyle ? 21.088 : 0.0);
}

// Covers the layouts in which the side columns start at the top, at 4 px or, with a title, at 12
// px. The result is the tallest of the title band and the two columns, each with 6 px below it.
// Swing with a play style and a title needs 12 + 73.681 + 6 = 91.681, more than the 64 px minimum
// band.
double titleBlockHeightFor(SongFeel feel, TitleBlockParts parts, double titleSize, double composerHeight)
{
    const double band = std::max(titleSize + 16.0, 64.0);
    const double lead = parts.hasTitle ? 8.0 : 0.0;
    // A composer of no height adds nothing, not even its padding.
    const double composerPart = composerHeight > 0.0 ? lead + 4.0 + composerHeight + 6.0 : 0.0;
    if (!parts.withMeta)
        return std::max(band, composerPart);
    const double metaPart = lead + 4.0 + metaBlockHeightFor(feel, parts.hasPlayStyle) + 6.0;
    return std::max({band, metaPart, composerPart});
}

namespace {

TextStyle metaStyle(const QString& family, double size)
{
    return TextStyle{.family = family, .size = size, .weight = 400, .italic = false, .lineHeight = 1.1};
}

QString tempoText(const Song& song)
{
    // The leading space sets the text off from the note glyph drawn directly before it; 120 bpm
    // reads " = 120".
    return QStringLiteral(" = ") + QString::number(song.tempoBpm);
}

QString keyLineText(const Song& song, const AppSettings& settings)
{
    const QString key = QvStrings(settings.language).keyNameLabel(song.keyName, settings.useInternationalNoteNames);
    return QString::number(song.timeSigNumerator) + QStringLiteral("/") + QString::number(song.timeSigDenominator) +
           QStringLiteral(" \u2212 ") + key;
}

const QString kStraightText = QStringLiteral("straight 8ths");
const QString kQuarterGlyph(QChar(char16_t(0xECA5)));
const TextStyle kQuarterStyle{.family = QStringLiteral("Petaluma"), .size = 21.0, .weight = 400, .italic = false,
                              .lineHeight = 0.31};

// The narrowest width at which no word overflows its line, or 0 for blank text. layoutFor() uses
// it to reject a composer column that is too narrow and as the lower bound when it evens out the
// title.
double widestWord(const TextMetrics& metrics, const QString& text, const TextStyle& style)
{
    double w = 0.0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        w = std::max(w, metrics.width(word, style));
    return w;
}

}  // namespace

// Measures the same rows paint() draws, with the same sizes (18, 15.3 and 16) and the same 14 px
// gap before the feel. If they drift apart, layoutFor() can put a title where the column really
// runs.
double metaColumnWidth(const TextMetrics& metrics, const Song& song, const AppSettings& settings, Face face)
{
    const QString fam = family(face);
    double tempo = metrics.width(kQuarterGlyph, kQuarterStyle) + metrics.width(tempoText(song), metaStyle(fam, 18.0));
    if (song.feel == SongFeel::swing)
        tempo += 14.0 + SmuflFeelEquationLook{}.measure(faceOf(fam, 400, false)).width();
    else if (song.feel == SongFeel::straight)
        tempo += 14.0 + metrics.width(kStraightText, metaStyle(fam, 15.3));
    double w = std::max(tempo, metrics.width(keyLineText(song, settings), metaStyle(fam, 18.0)));
    if (!song.playStyle.isEmpty())
        w = std::max(w, metrics.width(song.playStyle, metaStyle(fam, 16.0)));
    return w;
}

TitleBlockLayout layoutFor(const TextMetrics& metrics, const Song& song, const AppSettings& settings, Face face,
                           double width, bool withMeta)
{
    TitleBlockLayout l;
    const QString fam = family(face);
    const double titleSize = settings.titleFontSize;
    const double band = std::max(titleSize + 16.0, 64.0);
    const TextStyle ts = titleStyle(fam, titleSize);
    const TextStyle cs = composerStyle(fam);
    const bool hasTitle = !song.title.isEmpty();
    const bool hasComposer = !song.composer.isEmpty() && width > 0.0;
    l.titleLineHeight = ts.lineBoxHeight();
    // Centres one line between 4 px above and 6 px below: a line box of 48 px in a 64 px band
    // starts at 4 + (64 − 10 − 48) / 2 = 7. Further title lines go downwards from here, so the
    // first one does not move up.
    l.titleTop = 4.0 + (band - 10.0 - l.titleLineHeight) / 2.0;
    const TitleBlockParts parts{.hasPlayStyle = !song.playStyle.isEmpty(), .hasTitle = hasTitle, .withMeta = withMeta};
    if (!hasTitle) {
        l.sideTop = 4.0;
        if (hasComposer) {
            // Half the width less a 12 px gutter, but at least 80 px unless the whole width is
            // smaller: 1228 gives 602, 150 gives 80 and 60 gives 60.
            l.composerColumn = std::max(width / 2.0 - 12.0, std::min(width, 80.0));
            l.composerLines = wrap(metrics, song.composer, cs, l.composerColumn);
        }
        l.height = titleBlockHeightFor(song.feel, parts, titleSize, double(l.composerLines.size()) * cs.lineBoxHeight());
        return l;
    }
    // Beside the title: the room left of it for the meta column and right of it for the composer.
    const double titleWidth = metrics.width(song.title, ts);
    // The room on either side of the centred title less a 24 px gap: a title of 400 px in 1228
    // leaves 390. It can be negative, which matters only when a meta column or a composer has to
    // fit.
    const double free = (width - titleWidth) / 2.0 - 24.0;
    bool beside = titleWidth <= width && (!withMeta || metaColumnWidth(metrics, song, settings, face) <= free);
    if (beside && hasComposer) {
        l.composerLines = wrap(metrics, song.composer, cs, free);
        // The line count alone is not enough, because wrap() lets a word that is too wide
        // overflow; the widest word is checked too.
        beside = widestWord(metrics, song.composer, cs) <= free && l.composerLines.size() <= 2;
    }
    if (beside) {
        l.titleLines = {song.title};
        // The same 4 + 8 px that titleBlockHeightFor() adds as its lead when there is a title; the
        // height would be wrong if they differed.
        l.sideTop = 4.0 + 8.0;
        l.composerColumn = hasComposer ? free : 0.0;
        if (!hasComposer)
            l.composerLines.clear();
        l.height = titleBlockHeightFor(song.feel, parts, titleSize, double(l.composerLines.size()) * cs.lineBoxHeight());
        return l;
    }
    // The title alone across the width, the meta column and the composer below it; a title of
    // several lines is set in lines of even length, never a last word on its own.
    l.besideTitle = false;
    l.titleLines = wrap(metrics, song.title, ts, width);
    // Bisects for the narrowest width that still gives the same number of lines, to within 1 px.
    // hi is always a width known to keep that number and lo one that is too narrow or the widest
    // word. With lo 200 and hi 1228 the first try is 714: if the count holds, that wrapping is
    // kept and hi drops to 714, otherwise lo rises to it. One line, or a word wider than the page,
    // skips the search.
    for (double lo = widestWord(metrics, song.title, ts), hi = width; l.titleLines.size() > 1 && hi - lo > 1.0;) {
        const double mid = (lo + hi) / 2.0;
        std::vector<QString> narrower = wrap(metrics, song.title, ts, mid);
        if (narrower.size() == l.titleLines.size()) {
            l.titleLines = std::move(narrower);
            hi = mid;
        } else {
            lo = mid;
        }
    }
    l.sideTop = l.titleTop + double(l.titleLines.size()) * l.titleLineHeight + 8.0;
    // The attempt beside the title may have left lines wrapped to the narrower column; they must
    // not survive when there is nothing to wrap again.
    l.composerLines.clear();
    if (hasComposer) {
        l.composerColumn = std::max(width / 2.0 - 12.0, std::min(width, 80.0));
        l.composerLines = wrap(metrics, song.composer, cs, l.composerColumn);
    }
    const double composerHeight = double(l.composerLines.size()) * cs.lineBoxHeight();
    const double metaHeight = withMeta ? metaBlockHeightFor(song.feel, parts.hasPlayStyle) : 0.0;
    // Worked out from sideTop rather than by titleBlockHeightFor(), which knows nothing of a title
    // that takes several lines.
    l.height = std::max(band, l.sideTop + std::max(composerHeight, metaHeight) + 6.0);
    return l;
}

double offsetY(const TextMetrics& metrics, const Song& song, const AppSettings& settings, bool print, Face face)
{
    if (print) {
        if (!settings.showTitleAndComposerInPrint)
            return 0.0;
        return layoutFor(metrics, song, settings, face, kPrintWidth, true).height;
    }
    if (song.title.trimmed().isEmpty() && song.composer.trimmed().isEmpty())
        return 0.0;
    // The screen width, 1176 px, differs from kPrintWidth, so the same song can wrap differently
    // on screen and in print.
    const double width = 1300.0 - 88.0 - 36.0;
    return std::max(64.0, layoutFor(metrics, song, settings, face, width, false).height);
}

// Rectangles come in a fixed order, title lines first, then the meta column, then the composer,
// but absent parts are left out, so an index does not identify a part.
std::vector<QRectF> inkRects(const TextMetrics& metrics, const Song& song, const AppSettings& settings, bool showMeta,
                             Face face, double width)
{
    const QString fam = family(face);
    const TitleBlockLayout l = layoutFor(metrics, song, settings, face, width, showMeta);
    const TextStyle ts = titleStyle(fam, settings.titleFontSize);
    std::vector<QRectF> out;
    double y = l.titleTop;
    for (const QString& text : l.titleLines) {
        // Limited to the width because paint() elides a title line that is longer.
        const double w = std::min(width, metrics.width(text, ts));
        out.emplace_back((width - w) / 2.0, y, w, l.titleLineHeight);
        y += l.titleLineHeight;
    }
    if (showMeta) {
        const double w = metaColumnWidth(metrics, song, settings, face);
        out.emplace_back(0.0, l.sideTop, w, metaBlockHeightFor(song.feel, !song.playStyle.isEmpty()));
    }
    if (!l.composerLines.empty()) {
        const TextStyle cs = composerStyle(fam);
        double w = 0.0;
        for (const QString& line : l.composerLines)
            w = std::max(w, metrics.width(line, cs));
        w = std::min(w, l.composerColumn);
        out.emplace_back(width - w, l.sideTop, w, double(l.composerLines.size()) * cs.lineBoxHeight());
    }
    return out;
}

void paint(QPainter& p, const TextMetrics& metrics, const Song& song, const AppSettings& settings, bool showMeta,
           Face face, double width)
{
    const QString fam = family(face);
    const double titleSize = settings.titleFontSize;
    const TitleBlockLayout l = layoutFor(metrics, song, settings, face, width, showMeta);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    {
        const ScaledTextLine line{faceOf(fam, 700, false), titleSize, titleStyle(fam, titleSize).lineHeight};
        double y = l.titleTop;
        for (const QString& text : l.titleLines) {
            // A word wider than the page ends in an ellipsis at its edge, never runs off it.
            const QString shown = line.elided(text, width);
            line.draw(p, QPointF((width - line.width(shown)) / 2.0, y), shown, kInk);
            y += l.titleLineHeight;
        }
    }
    if (showMeta) {
        double y = l.sideTop;
        // Draws one row and moves y past it. y is captured by reference, so the order of the calls
        // is the order of the rows from top to bottom.
        const auto textLine = [&](const QString& text, double size) {
            const ScaledTextLine line{faceOf(fam, 400, false), size, 1.1};
            // Baseline at 0.94 × size in a row 1.193 × size high.
            line.draw(p, QPointF(0.0, y + 0.94 * size - line.baseline()), text, kInk);
            y += 1.193 * size;
        };
        if (!song.playStyle.isEmpty()) {
            textLine(song.playStyle, 16.0);
            y += 2.0;
        }
        const bool swing = song.feel == SongFeel::swing;
        // The note, the tempo and the feel share this baseline though their sizes differ; each is
        // raised by its own ascent below. It is the first term of metaTempoLineHeight(), and 16.92
        // is 0.94 × 18.
        const double baseline = std::max(swing ? 24.565 : 0.0, 16.92);
        const ScaledTextLine note{faceOf(kQuarterStyle.family, 400, false), kQuarterStyle.size, kQuarterStyle.lineHeight};
        double x = 0.0;
        note.draw(p, QPointF(x, y + baseline - note.baseline()), kQuarterGlyph, kInk);
        x += note.width(kQuarterGlyph);
        const ScaledTextLine tempo{faceOf(fam, 400, false), 18.0, 1.1};
        tempo.draw(p, QPointF(x, y + baseline - tempo.baseline()), tempoText(song), kInk);
        x += tempo.width(tempoText(song));
        if (song.feel != SongFeel::none) {
            x += 14.0;
            if (swing) {
                const SmuflFeelEquationLook look;
                const QSizeF size = look.measure(faceOf(fam, 400, false));
                // Puts three quarters of the equation's height above the shared baseline and one
                // quarter below.
                look.paint(p, QPointF(x, y + baseline - size.height() * 0.75), faceOf(fam, 400, false));
            } else {
                const ScaledTextLine straight{faceOf(fam, 400, false), 15.3, 1.1};
                straight.draw(p, QPointF(x, y + baseline - straight.baseline()), kStraightText, kInk);
            }
        }
        y += metaTempoLineHeight(swing) + 2.0;
        textLine(keyLineText(song, settings), 18.0);
    }
    if (!l.composerLines.empty()) {
        const TextStyle cs = composerStyle(fam);
        const ScaledTextLine line{faceOf(fam, 400, true), cs.size, cs.lineHeight};
        double y = l.sideTop;
        for (const QString& text : l.composerLines) {
            // Each line is placed by its own width, so all of them end at the right edge.
            line.draw(p, QPointF(width - line.width(text), y), text, kInk);
            y += line.height();
        }
    }
    p.restore();
}

}  // namespace title_block
