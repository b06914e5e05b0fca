#include "app/sheet/manual_notes_help_view.h"

#include "i18n/qv_strings.h"
#include "theme/qv_colors.h"
#include "widgets/small_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringView>
#include <QVBoxLayout>

namespace {

constexpr char32_t kOptionKey = 0x2325;

// The text as rich text at a line height; the option-key sign larger and bold on a line of its own
// height.
QString helpRichText(const QString& text, int px, double lineHeight)
{
    QString html = QStringLiteral("<div style=\"font-size:%1px; line-height:%2%;\">")
                       .arg(px)
                       .arg(qRound(lineHeight * 100.0));
    for (const TextSeg& seg : splitWithOptionGlyph(text)) {
        QString piece = seg.text.toHtmlEscaped();
        piece.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        if (seg.isGlyph)
            html += QStringLiteral("<span style=\"font-size:24px; font-weight:600;\">%1</span>").arg(piece);
        else
            html += piece;
    }
    return html + QStringLiteral("</div>");
}

}  // namespace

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
    c.title = new QLabel(s.manualNotesHelpDialogTitle(), card);
    c.title->setTextFormat(Qt::PlainText);
    QFont titleFont = c.title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    c.title->setFont(titleFont);
    column->addWidget(c.title);
    column->addSpacing(12);
    c.body = new QLabel(helpRichText(s.manualNotesHelpDialogBody(), 12, 1.45), card);
    c.body->setTextFormat(Qt::RichText);
    c.body->setWordWrap(true);
    column->addWidget(c.body);
    column->addSpacing(18);
    for (QLabel* label : {c.title, c.body}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QvColors::text());
        label->setPalette(pal);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    c.close = new QvDialogButton(s.reverbClose(), [answer] { answer(false); }, false, card);
    c.remove = new QvDialogButton(s.manualNotesClear(), [answer] { answer(true); }, true, card);
    row->addWidget(c.close);
    row->addWidget(c.remove);
    column->addLayout(row);
    return c;
}
