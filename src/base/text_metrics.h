#pragma once

#include <QFont>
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
};

// Measures with the installed fonts, set up at a 100 px reference size and scaled, the way the
// painters draw text, so measured and drawn widths agree at every zoom. The interface face follows
// the application font, also when that changes after the first measure. Not thread-safe.
class QFontTextMetrics : public TextMetrics {
public:
    QFontTextMetrics();
    ~QFontTextMetrics() override;
    double width(const QString& text, const TextStyle& style) const override;

private:
    using Key = std::tuple<QString, int, bool>;
    mutable std::map<Key, std::unique_ptr<QFontMetricsF>> metrics_;
    mutable QFont interfaceFont_;  // the application font the interface face's entries were made with
};
