#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// Music-font painters: measure and paint onto any QPainter, so the widgets, the sheet and the PDF
// export draw the same glyphs. No widget here.

// A music font found by its family name. Music fonts put their symbols on private code points,
// so a fallback face would draw wrong glyphs: when the font is missing, resolve() gives none and
// logs one "[Glyphs]" line per family, and the views draw nothing.
struct SmuflFont {
    SmuflFont() = delete;
    // Fonts are set up at this pixel size and drawn scaled, so any real size is exact.
    static constexpr int kReferencePx = 100;
    // The family the installed font answers to ("BravuraText" is installed as "Bravura Text").
    static QString expectedFamily(const QString& family);
    static std::optional<QFont> resolve(const QString& family);
};

// Draws `text` in the painter's font, pen and layout direction with its baseline's left end at
// `origin`, as QPainter::drawText does, to the pixel. The glyphs are shaped once per font, text and
// direction on each thread and kept until the font database changes: a changed bar draws again the
// same chord names, glyphs and lyrics it drew before.
void drawShapedText(QPainter& p, const QPointF& origin, const QString& text);
// QFontMetricsF(font).horizontalAdvance(text), measured once per font and text in the same way.
double shapedTextAdvance(const QFont& font, const QString& text);

// One line of text at a font size in pixels with a line height factor: the line box is
// lineHeight x size high and the baseline divides it in the ratio of the font's ascent to descent.
struct ScaledTextLine {
    QFont font;  // at SmuflFont::kReferencePx
    double size = 14.0;
    double lineHeight = 1.0;

    // The default text face (or any family) at the reference size.
    static QFont textFace(QFont base, int weight = QFont::Normal);

    double factor() const { return size / SmuflFont::kReferencePx; }
    double width(const QString& text) const;
    // The text cut at its end with an ellipsis where it is wider than maxWidth.
    QString elided(const QString& text, double maxWidth) const;
    double height() const { return lineHeight * size; }
    double baseline() const;
    // Draws with the line box's top-left corner at `topLeft`.
    void draw(QPainter& p, const QPointF& topLeft, const QString& text, const QColor& color) const;
};

// Time signatures are drawn with the slash over stacked digits.
enum class TimeSigLayout { schraegstrich };

// Digits of SMuFL time signatures (U+E080 + d) for the absolute value of a number.
QString smuflDigitGlyphs(int number);
int smuflDigitCount(int number);

// A text of SMuFL glyphs in "BravuraText".
struct SmuflTextLook {
    QString glyphs;
    double size = 20.0;
    QColor color = Qt::black;

    static QString family() { return QStringLiteral("BravuraText"); }
    QSizeF measure() const;
    void paint(QPainter& p, const QPointF& topLeft) const;
};

// A number in time-signature digits, each centred in a box half the size wide.
struct SmuflDigitsLook {
    int number = 0;
    double size = 20.0;
    QColor color = Qt::black;
    QString font = QStringLiteral("Petaluma");

    QSizeF measure() const;
    void paint(QPainter& p, const QPointF& topLeft) const;
};

// A time signature: numerator over denominator with a slanted slash across. The slash may reach
// outside the view's box.
struct SmuflTimeSignatureLook {
    // The width a stack needs: the longer digit row at half the size per digit.
    static double stackWidth(int numerator, int denominator, double size);

    TimeSigLayout layout = TimeSigLayout::schraegstrich;
    QString font = QStringLiteral("Petaluma");
    int numerator = 4;
    int denominator = 4;
    double size = 20.0;
    QColor color = Qt::black;

    // Of the size, per digit row. The rows stand further apart than the digits need, and the slash
    // between them is drawn at its glyph's own length and leans well over, so that it keeps clear of
    // a digit's foot above it (the stem of a 4) and of the head of the digit below: more than a unit
    // of room at the smallest size the sheet draws, in every signature of up to two digits a row.
    static constexpr double kRowHeight = 1.5;
    static constexpr double kSlashSize = 0.75;  // of the size
    static constexpr double kSlashTurn = 0.7;   // radians, clockwise

    QSizeF measure() const;
    // Left edge of a row of the given digit count inside the stack.
    double rowLeft(int digits) const;
    void paint(QPainter& p, const QPointF& topLeft) const;
    void paintDigits(QPainter& p, const QPointF& topLeft) const;
    void paintSlash(QPainter& p, const QPointF& topLeft) const;
};

// Two beamed eighths = a triplet quarter and eighth: the swing feel in the printed tempo line.
struct SmuflFeelEquationLook {
    double size = 17.0;
    QColor color = QColor::fromRgba(0xFF1A1A1A);
    QString font = QStringLiteral("Petaluma");

    static QString leftGlyphs();
    static QString rightGlyphs();
    double equalsSize() const { return size * 0.62; }
    double equalsInset() const { return size * 0.16; }
    QSizeF measure(const QFont& textFont) const;
    void paint(QPainter& p, const QPointF& topLeft, const QFont& textFont) const;
};

// The tool icon for time signatures: a small "2" over a "4" with a slanted bar between.
struct TimeSigToolGlyphLook {
    double size = 18.0;
    std::optional<QColor> color;  // none: the ambient colour

    static double barWidth(double size);
    double side() const { return 1.2 * size; }
    void paint(QPainter& p, const QPointF& topLeft, const QFont& textFont, const QColor& ambient) const;
};

// A note icon with one or more heads stacked 5 apart and one stem.
struct QvNoteGlyphPainter {
    QColor color = Qt::black;
    int heads = 1;
    bool filled = true;
    double headWidth = 5.0;
    double headHeight = 3.2;
    double bottomOffset = 4.0;

    static constexpr double kTiltDegrees = 25.0;  // counter-clockwise
    double centreX(double width) const { return width / 2.0 - 1.6; }
    QPointF headCentre(const QSizeF& size, int index) const;
    double stemX(double width) const;
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const QvNoteGlyphPainter& old) const;
};

// The icon of manually entered notes: two beamed eighths, the second higher.
struct ManualNotesGlyphPainter {
    QColor color = Qt::black;
    double scale = 1.0;

    static constexpr double kWidth = 12.6;
    static constexpr double kHeight = 11.7;
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const ManualNotesGlyphPainter& old) const;
};
