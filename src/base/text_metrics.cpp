/*
 * Measures text with font metrics cached per family, weight and slant at one reference size, then
 * scales to the style's size. The public measures share metricsFor; where it gives null, they fall
 * back to zero width or the plain line box.
 */
#include "base/text_metrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>

namespace {

constexpr int kReferencePx = 100;

}  // namespace

QFontTextMetrics::QFontTextMetrics() = default;
QFontTextMetrics::~QFontTextMetrics() = default;

const QFontMetricsF* QFontTextMetrics::metricsFor(const TextStyle& style) const
{
    if (!std::isfinite(style.size) || !(style.size > 0.0))
        return nullptr;
    if (style.family.isEmpty() && QGuiApplication::font() != interfaceFont_) {
        // Widths measured in the interface face before the theme's font came are no longer the
        // widths drawn.
        std::erase_if(metrics_, [](const auto& entry) { return std::get<0>(entry.first).isEmpty(); });
        interfaceFont_ = QGuiApplication::font();
    }
    const Key key{style.family, style.weight, style.italic};
    auto it = metrics_.find(key);
    if (it == metrics_.end()) {
        QFont font = style.family.isEmpty() ? QGuiApplication::font() : QFont(QFont::substitute(style.family));
        font.setPixelSize(kReferencePx);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setWeight(QFont::Weight(style.weight));
        font.setItalic(style.italic);
        it = metrics_.emplace(key, std::make_unique<QFontMetricsF>(font)).first;
    }
    // The pointer holds until a changed application font erases the interface face's entries;
    // adding entries does not move it.
    return it->second.get();
}

double QFontTextMetrics::width(const QString& text, const TextStyle& style) const
{
    const QFontMetricsF* fm = text.isEmpty() ? nullptr : metricsFor(style);
    // An advance of 250 at the reference size gives 250 × 14 / 100 = 35 for size 14.
    return fm ? fm->horizontalAdvance(text) * style.size / kReferencePx : 0.0;
}

double QFontTextMetrics::baseline(const TextStyle& style) const
{
    const QFontMetricsF* fm = metricsFor(style);
    const double total = fm ? fm->ascent() + fm->descent() : 0.0;
    // With ascent 90, descent 30 and a line box of 20, the baseline lies at 20 × 90 / 120 = 15.
    return total > 0.0 ? style.lineBoxHeight() * fm->ascent() / total : style.lineBoxHeight();
}

QRectF QFontTextMetrics::ink(const QString& text, const TextStyle& style) const
{
    const QFontMetricsF* fm = text.isEmpty() ? nullptr : metricsFor(style);
    if (!fm)
        return TextMetrics::ink(text, style);
    const double k = style.size / kReferencePx;
    const QRectF tight = fm->tightBoundingRect(text);
    // tight.top() counts from the baseline, negative above it; adding the baseline makes it
    // relative to the line box's top.
    return QRectF(tight.left() * k, baseline(style) + tight.top() * k, tight.width() * k, tight.height() * k);
}
