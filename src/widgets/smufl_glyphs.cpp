/*
 * Thin widgets that put engraved music glyphs into Qt layouts. Each one keeps a look or painter
 * value that does the measuring and drawing; the widget turns the measured size into its size hint
 * and draws from its top-left corner whatever size the layout gives it. Where the contents can be
 * replaced later, the setter also has to tell the layout and ask for a repaint.
 */
#include "widgets/smufl_glyphs.h"

#include <QPainter>

#include <cmath>

namespace {

// Rounds up, never to nearest, so a fractional measure still fits: 10.2 × 7.0 gives 11 × 7.
QSize ceilSize(const QSizeF& s)
{
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

} // namespace

double SmuflTimeSignature::stackWidth(int numerator, int denominator, double size)
{
    return SmuflTimeSignatureLook::stackWidth(numerator, denominator, size);
}

SmuflText::SmuflText(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

// Does not compare with the old look, so every call costs a new layout pass and a repaint.
void SmuflText::setLook(Look look)
{
    look_ = std::move(look);
    updateGeometry();
    update();
}

QSize SmuflText::sizeHint() const
{
    return ceilSize(look_.measure());
}

void SmuflText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    look_.paint(p, QPointF(0, 0));
}

SmuflDigits::SmuflDigits(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {}

QSize SmuflDigits::sizeHint() const
{
    return ceilSize(look_.measure());
}

void SmuflDigits::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    look_.paint(p, QPointF(0, 0));
}

SmuflTimeSignature::SmuflTimeSignature(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {}

QSize SmuflTimeSignature::sizeHint() const
{
    return ceilSize(look_.measure());
}

void SmuflTimeSignature::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    look_.paint(p, QPointF(0, 0));
}

SmuflFeelEquation::SmuflFeelEquation(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {}

QSize SmuflFeelEquation::sizeHint() const
{
    // Must be the same font that paintEvent passes, or the hint would not match what is drawn.
    return ceilSize(look_.measure(font()));
}

void SmuflFeelEquation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    look_.paint(p, QPointF(0, 0), font());
}

TimeSigToolGlyph::TimeSigToolGlyph(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {}

QSize TimeSigToolGlyph::sizeHint() const
{
    return ceilSize(QSizeF(look_.side(), look_.side()));
}

void TimeSigToolGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    look_.paint(p, QPointF(0, 0), font(), palette().color(foregroundRole()));
}

ManualNotesGlyph::ManualNotesGlyph(QColor color, double scale, QWidget* parent)
    : QWidget(parent), painter_{std::move(color), scale}
{
}

void ManualNotesGlyph::setPainter(const ManualNotesGlyphPainter& painter)
{
    // Both comparisons need the old painter, so they come before the assignment. A change of
    // colour alone leaves the scale equal and skips the layout pass.
    const bool repaint = painter.shouldRepaint(painter_);
    const bool resized = painter.scale != painter_.scale;
    painter_ = painter;
    if (resized)
        updateGeometry();
    if (repaint)
        update();
}

QSize ManualNotesGlyph::sizeHint() const
{
    return ceilSize(QSizeF(ManualNotesGlyphPainter::kWidth * painter_.scale,
                           ManualNotesGlyphPainter::kHeight * painter_.scale));
}

void ManualNotesGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    painter_.paint(p, QSizeF(ManualNotesGlyphPainter::kWidth * painter_.scale,
                             ManualNotesGlyphPainter::kHeight * painter_.scale));
}

