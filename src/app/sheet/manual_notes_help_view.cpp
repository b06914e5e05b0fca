/*
 * Fills a dialog card with a title, a help text and two buttons, and returns pointers to the four
 * widgets. The body first passes through splitWithOptionGlyph(), whose pieces optionKeyMarkup()
 * joins into HTML with the key signs enlarged.
 */
#include "app/sheet/manual_notes_help_view.h"

#include "app/dialogs/dialog_parts.h"
#include "i18n/qv_strings.h"
#include "widgets/small_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <utility>
#include <QVBoxLayout>

namespace {

constexpr char32_t kOptionKey = 0x2325;

// The help text as markup: every option-key sign larger and bold, on a line of its own height.
QString optionKeyMarkup(const QString& text)
{
    QString html;
    for (const TextSeg& seg : splitWithOptionGlyph(text)) {
        if (seg.isGlyph)
            html += QStringLiteral("<span style=\"font-size:24px; font-weight:600;\">%1</span>").arg(seg.text.toHtmlEscaped());
        else
            html += qvEscapedLines(seg.text);
    }
    return html;
}

}  // namespace

// Plain characters gather in a buffer that is flushed at each sign and once more at the end.
// "a⌥⌥b" gives "a", "⌥", "⌥", "b": between the two signs the buffer is empty and adds no piece.
std::vector<TextSeg> splitWithOptionGlyph(const QString& text)
{
    std::vector<TextSeg> segs;
    QString buffer;
    const QList<uint> points = text.toUcs4();
    for (uint cp : points) {
        if (cp != kOptionKey) {
            buffer += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
            continue;
        }
        // The exchange hands the run over and leaves the buffer empty for the next one.
        if (!buffer.isEmpty())
            segs.push_back({std::exchange(buffer, QString()), false});
        segs.push_back({QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1), true});
    }
    if (!buffer.isEmpty())
        segs.push_back({buffer, false});
    return segs;
}

ManualNotesHelpContent buildManualNotesHelp(QWidget* card, QVBoxLayout* column, AppLanguage language,
                                            std::function<void(bool remove)> answer)
{
    const QvStrings s(language);
    ManualNotesHelpContent c;
    c.title = qvDialogText(s.manualNotesHelpDialogTitle(), 15, card, {.bold = true});
    column->addWidget(c.title);
    column->addSpacing(12);
    c.body = qvDialogTextSpaced(optionKeyMarkup(s.manualNotesHelpDialogBody()), 12, 1.45, card);
    column->addWidget(c.body);
    column->addSpacing(18);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    // Each button's handler holds its own copy of answer, so it still works after this function
    // has returned.
    c.close = new QvDialogButton(s.reverbClose(), [answer] { answer(false); }, false, card);
    c.remove = new QvDialogButton(s.manualNotesClear(), [answer] { answer(true); }, true, card);
    row->addWidget(c.close);
    row->addWidget(c.remove);
    column->addLayout(row);
    return c;
}
