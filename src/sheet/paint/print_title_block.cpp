#include "sheet/paint/print_title_block.h"
#include "sheet/engrave/sheet_common.h"

#include "i18n/qv_strings.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace title_block {

namespace {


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
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString next = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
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
    return QStringLiteral("IBM Plex Sans");
}

double metaTempoLineHeight(bool isSwing)
{
    return std::max(isSwing ? 24.565 : 0.0, 16.92) + std::max(isSwing ? 2.635 : 0.0, 4.554);
}

double metaBlockHeightFor(SongFeel feel, bool hasPlayStyle)
{
    return metaTempoLineHeight(feel == SongFeel::swing) + 2.0 + 21.474 + (hasPlayStyle ? 21.088 : 0.0);
}

double titleBlockHeightFor(SongFeel feel, TitleBlockParts parts, double titleSize, double composerHeight)
{
    const double band = std::max(titleSize + 16.0, 64.0);
    const double lead = parts.hasTitle ? 8.0 : 0.0;
    const double composerPart = composerHeight > 0.0 ? lead + 4.0 + composerHeight + 6.0 : 0.0;
    if (!parts.withMeta)
        return std::max(band, composerPart);
    const double metaPart = lead + 4.0 + metaBlockHeightFor(feel, parts.hasPlayStyle) + 6.0;
    return std::max({band, metaPart, composerPart});
}

ComposerLayout composerLayoutFor(const TextMetrics& metrics, const QString& composer, const QString& family,
                                 const QString& title, double width, double titleSize)
{
    if (composer.isEmpty() || !(width > 0.0))
        return {};
    double free = width / 2.0 - 12.0;
    if (!title.isEmpty()) {
        const double titleWidth = std::min(width, metrics.width(title, titleStyle(family, titleSize)));
        free = (width - titleWidth) / 2.0 - 24.0;
    }
    const double column = std::max(free, std::min(width, 80.0));
    const TextStyle style = composerStyle(family);
    const auto lines = wrap(metrics, composer, style, column);
    return ComposerLayout{double(lines.size()) * style.lineBoxHeight(), column};
}

double offsetY(const TextMetrics& metrics, const Song& song, const AppSettings& settings, bool print, Face face)
{
    const double titleSize = settings.titleFontSize;
    if (print) {
        if (!settings.showTitleAndComposerInPrint)
            return 0.0;
        const auto composer =
            composerLayoutFor(metrics, song.composer, family(face), song.title, kPrintWidth, titleSize);
        return titleBlockHeightFor(
            song.feel, {.hasPlayStyle = !song.playStyle.isEmpty(), .hasTitle = !song.title.isEmpty(), .withMeta = true},
            titleSize, composer.height);
    }
    if (song.title.trimmed().isEmpty() && song.composer.trimmed().isEmpty())
        return 0.0;
    const double width = 1300.0 - 88.0 - 36.0;
    const auto composer = composerLayoutFor(metrics, song.composer, family(face), song.title, width, titleSize);
    return std::max(64.0, titleBlockHeightFor(song.feel,
                                              {.hasPlayStyle = !song.playStyle.isEmpty(),
                                               .hasTitle = !song.title.isEmpty(),
                                               .withMeta = false},
                                              titleSize, composer.height));
}

std::vector<QRectF> inkRects(const TextMetrics& metrics, const Song& song, const AppSettings& settings, bool showMeta,
                             Face face, double width)
{
    const QString fam = family(face);
    const double titleSize = settings.titleFontSize;
    const double band = std::max(titleSize + 16.0, 64.0);
    const bool hasTitle = !song.title.isEmpty();
    std::vector<QRectF> out;
    if (hasTitle) {
        const ScaledTextLine line{faceOf(fam, 700, false), titleSize, titleStyle(fam, titleSize).lineHeight};
        const double w = std::min(width, line.width(song.title));
        out.emplace_back((width - w) / 2.0, 4.0 + (band - 10.0 - line.height()) / 2.0, w, line.height());
    }
    const double top = 4.0 + (hasTitle ? 8.0 : 0.0);
    if (showMeta) {
        double w = 0.0;
        if (!song.playStyle.isEmpty())
            w = ScaledTextLine{faceOf(fam, 400, false), 16.0, 1.1}.width(song.playStyle);
        const ScaledTextLine note{faceOf(QStringLiteral("Petaluma"), 400, false), 21.0, 0.31};
        const ScaledTextLine tempo{faceOf(fam, 400, false), 18.0, 1.1};
        double tempoLine = note.width(QString(QChar(char16_t(0xECA5)))) +
                           tempo.width(QStringLiteral(" = ") + QString::number(song.tempoBpm));
        if (song.feel == SongFeel::swing)
            tempoLine += 14.0 + SmuflFeelEquationLook().measure(faceOf(fam, 400, false)).width();
        else if (song.feel == SongFeel::straight)
            tempoLine += 14.0 + ScaledTextLine{faceOf(fam, 400, false), 15.3, 1.1}.width(QStringLiteral("straight 8ths"));
        const QString key = QvStrings(settings.language).keyNameLabel(song.keyName, settings.useInternationalNoteNames);
        const double keyLine =
            ScaledTextLine{faceOf(fam, 400, false), 18.0, 1.1}.width(QString::number(song.timeSigNumerator) +
                                                                     QStringLiteral("/") +
                                                                     QString::number(song.timeSigDenominator) +
                                                                     QStringLiteral(" \u2212 ") + key);
        w = std::max({w, tempoLine, keyLine});
        out.emplace_back(0.0, top, w, metaBlockHeightFor(song.feel, !song.playStyle.isEmpty()));
    }
    if (!song.composer.isEmpty()) {
        const ComposerLayout composer = composerLayoutFor(metrics, song.composer, fam, song.title, width, titleSize);
        out.emplace_back(width - composer.columnWidth, top, composer.columnWidth, composer.height);
    }
    return out;
}

void paint(QPainter& p, const TextMetrics& metrics, const Song& song, const AppSettings& settings, bool showMeta,
           Face face, double width)
{
    const QString fam = family(face);
    const double titleSize = settings.titleFontSize;
    const double band = std::max(titleSize + 16.0, 64.0);
    const ComposerLayout composer = composerLayoutFor(metrics, song.composer, fam, song.title, width, titleSize);
    const bool hasTitle = !song.title.isEmpty();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (hasTitle) {
        const TextStyle ts = titleStyle(fam, titleSize);
        const ScaledTextLine line{faceOf(fam, 700, false), titleSize, ts.lineHeight};
        // A title wider than the page ends in an ellipsis at its edge, never runs off it.
        const QString title = line.elided(song.title, width);
        const double w = line.width(title);
        const double y = 4.0 + (band - 10.0 - line.height()) / 2.0;
        line.draw(p, QPointF((width - w) / 2.0, y), title, kInk);
    }
    const double top = 4.0 + (hasTitle ? 8.0 : 0.0);
    if (showMeta) {
        double y = top;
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
        const double baseline = std::max(swing ? 24.565 : 0.0, 16.92);
        const ScaledTextLine note{faceOf(QStringLiteral("Petaluma"), 400, false), 21.0, 0.31};
        double x = 0.0;
        const QString quarter(QChar(char16_t(0xECA5)));
        note.draw(p, QPointF(x, y + baseline - note.baseline()), quarter, kInk);
        x += note.width(quarter);
        const ScaledTextLine tempo{faceOf(fam, 400, false), 18.0, 1.1};
        const QString tempoText = QStringLiteral(" = ") + QString::number(song.tempoBpm);
        tempo.draw(p, QPointF(x, y + baseline - tempo.baseline()), tempoText, kInk);
        x += tempo.width(tempoText);
        if (song.feel != SongFeel::none) {
            x += 14.0;
            if (swing) {
                const SmuflFeelEquationLook look;
                const QSizeF size = look.measure(faceOf(fam, 400, false));
                look.paint(p, QPointF(x, y + baseline - size.height() * 0.75), faceOf(fam, 400, false));
            } else {
                const ScaledTextLine straight{faceOf(fam, 400, false), 15.3, 1.1};
                straight.draw(p, QPointF(x, y + baseline - straight.baseline()), QStringLiteral("straight 8ths"), kInk);
            }
        }
        y += metaTempoLineHeight(swing) + 2.0;
        const QString key = QvStrings(settings.language).keyNameLabel(song.keyName, settings.useInternationalNoteNames);
        textLine(QString::number(song.timeSigNumerator) + QStringLiteral("/") + QString::number(song.timeSigDenominator) +
                     QStringLiteral(" \u2212 ") + key,
                 18.0);
    }
    if (!song.composer.isEmpty()) {
        const TextStyle cs = composerStyle(fam);
        const ScaledTextLine line{faceOf(fam, 400, true), cs.size, cs.lineHeight};
        double y = top;
        for (const QString& text : wrap(metrics, song.composer, cs, composer.columnWidth)) {
            line.draw(p, QPointF(width - line.width(text), y), text, kInk);
            y += line.height();
        }
    }
    p.restore();
}

}  // namespace title_block
