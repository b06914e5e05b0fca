#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <map>
#include <memory>
#include <tuple>

class QFontMetricsF;

// How a line of text is set: a font family (empty: the interface face), a size in pixels, a weight
// and a slant. A line is always lineHeight × size high; only its width depends on the font.
struct TextStyle {
    QString family{};
    double size = 14.0;
    int weight = 400;  // QFont::Normal
    bool italic = false;
    double lineHeight = 1.0;

    double lineBoxHeight() const { return lineHeight * size; }

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Measures text for layout. Layout code asks this interface and never a font directly, so the
// geometry of the sheet can be computed and tested without fonts; the program measures with the
// bundled fonts (QFontTextMetrics), tests with FakeTextMetrics.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Advance width of one line of text in pixels.
    virtual double width(const QString& text, const TextStyle& style) const = 0;
    // How far below the line box's top the baseline lies. Drawn text splits its line box in the ratio
    // of the font's ascent to its descent; without a font the text stands on the box's bottom.
    virtual double baseline(const TextStyle& style) const { return style.lineBoxHeight(); }
    // What the glyphs of a line really cover, relative to its line box's top-left corner: a capital
    // of a font whose ascent and descent exceed its size rises above the box, a symbol may end well
    // inside it. Without a font, the line box itself.
    virtual QRectF ink(const QString& text, const TextStyle& style) const
    {
        return QRectF(0.0, 0.0, width(text, style), style.lineBoxHeight());
    }
};

// Measures with the installed fonts, set up at a 100 px reference size and scaled, the way the
// painters draw text, so measured and drawn widths agree at every zoom. The interface face follows
// the application font, also when that changes after the first measure. Not thread-safe.
class QFontTextMetrics : public TextMetrics {
public:
    QFontTextMetrics();
    ~QFontTextMetrics() override;
    double width(const QString& text, const TextStyle& style) const override;
    double baseline(const TextStyle& style) const override;
    QRectF ink(const QString& text, const TextStyle& style) const override;

private:
    const QFontMetricsF* metricsFor(const TextStyle& style) const;

    using Key = std::tuple<QString, int, bool>;
    mutable std::map<Key, std::unique_ptr<QFontMetricsF>> metrics_;
    mutable QFont interfaceFont_;  // the application font the interface face's entries were made with
};
