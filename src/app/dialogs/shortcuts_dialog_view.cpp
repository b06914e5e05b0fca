/*
 * Builds the keyboard shortcuts as a column of widgets and shows them in a scrolling overlay
 * dialog. shortcutList turns the table's sections into titles, hints and grids, with a
 * ShortcutKeyCap for a key and a plain text for its description. When the settings report a change
 * while the dialog is open, the heading is reworded, a newly built list replaces the old one, and
 * the card is laid out again.
 */
#include "app/dialogs/shortcuts_dialog_view.h"

#include "app/dialogs/dialog_parts.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/dialogs/shortcut_table.h"
#include "theme/qv_colors.h"
#include "widgets/overlay_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by the grid's key columns, their headers and the widest cap, so that a long key text
// wraps instead of widening its column.
constexpr int kKeyCellWidth = 100;

QFont keyCapFont()
{
    QFont f(QStringLiteral("IBM Plex Mono"));
    // If the named family is not installed, the hint makes Qt look for another fixed-width face.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(10);
    return f;
}

// The sections of the settings' scheme and language, one under the other.
QWidget* shortcutList(const QvStrings& s, NoteInputScheme scheme)
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(0);
    bool first = true;
    for (const ShortcutSection& section : shortcutSections(s, scheme)) {
        if (!first)
            column->addSpacing(18);
        first = false;
        column->addWidget(qvDialogText(section.title, 14, list, {.bold = true}));
        if (section.hint) {
            column->addSpacing(2);
            column->addWidget(qvDialogText(*section.hint, 11, list, {.muted = true}));
        }
        column->addSpacing(8);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(5);
        grid->setColumnMinimumWidth(0, kKeyCellWidth);
        int r = 0;
        // Decided for the whole section, because the rows of both lists share one grid and its
        // column positions.
        const bool threeColumns = !section.threeColumnRows.empty();
        if (section.columnHeaders) {
            grid->setColumnMinimumWidth(1, kKeyCellWidth);
            for (int c = 0; c < 2; ++c) {
                QLabel* header = qvDialogText(c == 0 ? section.columnHeaders->first : section.columnHeaders->second,
                                              11, list, {.muted = true, .bold = true});
                header->setAlignment(Qt::AlignCenter);
                header->setFixedWidth(kKeyCellWidth);
                grid->addWidget(header, r, c);
            }
            ++r;
        }
        // Places one row and moves r on. r is captured by reference, so the second list continues
        // below the first, and both start under the headers where there are any.
        const auto addRow = [&](const ShortcutRow& row) {
            grid->addWidget(new ShortcutKeyCap(row.key, list), r, 0, Qt::AlignCenter);
            int descriptionColumn = 1;
            // A row with a second column but no second key leaves that cell empty; its description
            // still moves to column 2, in line with its neighbours.
            if (row.hasSecondColumn) {
                if (row.secondKey)
                    grid->addWidget(new ShortcutKeyCap(*row.secondKey, list), r, 1, Qt::AlignCenter);
                descriptionColumn = 2;
            }
            // In a three-column grid a description without a second key starts in column 1 and
            // spans 3 - 1 = 2 columns; one that starts in column 2 spans 1.
            const int span = threeColumns ? 3 - descriptionColumn : 1;
            grid->addWidget(qvDialogText(row.description, 12, list), r, descriptionColumn, 1, span,
                            Qt::AlignVCenter);
            ++r;
        };
        for (const ShortcutRow& row : section.rows)
            addRow(row);
        for (const ShortcutRow& row : section.threeColumnRows)
            addRow(row);
        grid->setColumnStretch(threeColumns ? 2 : 1, 1);
        column->addLayout(grid);
    }
    column->addStretch(1);
    return list;
}

} // namespace

// The label gets the text prepared by keyCapText, while key_ keeps the key as it was given.
ShortcutKeyCap::ShortcutKeyCap(const QString& key, QWidget* parent)
    : QLabel(keyCapText(key), parent), key_(key)
{
    setTextFormat(Qt::PlainText);
    setFont(keyCapFont());
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setContentsMargins(4, 2, 4, 2);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QvColors::text());
    setPalette(pal);
    // Measured after setFont, since the metrics must be those of the cap's own face.
    const QFontMetrics fm(font());
    // As wide as its text on one line, but no wider than its cell: a longer one takes a second line.
    const int oneLine = fm.horizontalAdvance(key_) + 8 + 2;
    // The 8 is the left and right margin, the 2 the frame. A text of 50 px gives a cap of 60; one
    // of 120 would need 130 and is held to 100, where it wraps.
    setFixedWidth(std::min(oneLine, kKeyCellWidth));
    // Room for two lines, plus 4 for the upper and lower margin and 2 for the frame.
    setMaximumHeight(2 * fm.lineSpacing() + 4 + 2);
}

// Lays the label's text out again with the same font and word wrapping and counts the lines. The
// width is the one inside the margins, so a cap of 100 px offers the text 92.
int ShortcutKeyCap::lineCount() const
{
    QTextLayout layout(text(), font());
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    const double width = contentsRect().width();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// The frame goes down first and the label's text over it. The inner block ends the painter before
// QLabel paints, because a widget can have one active painter at a time.
void ShortcutKeyCap::paintEvent(QPaintEvent* e)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QvColors::borderMid(), 1.0));
        p.setBrush(QvColors::overlay(0.04));
        // Half a pixel inwards puts the one-pixel pen on pixel centres, so the straight edges stay
        // sharp and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    QLabel::paintEvent(e);
}

Pending<Done> showShortcutsDialog(QWidget* window, AppSettingsController& settings)
{
    auto* d = new QvOverlayDialog(window, true, {460, 24, {}});
    d->setObjectName(QStringLiteral("qvShortcutsDialog"));
    QWidget* card = d->card();
    QVBoxLayout* column = d->column();
    const AppSettings& now = settings.settings();
    const QvStrings strings(now.language);
    QLabel* title = qvDialogText(strings.shortcutsTitle(), 16, card, {.bold = true});
    column->addWidget(title);
    column->addSpacing(14);
    auto* scroll = new QvDialogScroll(460 - 44, card);
    scroll->setContent(shortcutList(strings, now.noteInputScheme));
    scroll->setObjectName(QStringLiteral("qvShortcutsList"));
    // The list is the dialog: it has the keys from the start, so that its end is read without the mouse.
    scroll->setScrolledByKeys();
    column->addWidget(scroll, 1);
    column->addSpacing(16);
    // Nothing is kept of what the settings said: a change of language or scheme shows at once.
    const QPointer<QvDialogScroll> list(scroll);
    const QPointer<QLabel> heading(title);
    // With d as the context the connection ends with the dialog. The settings are captured by
    // reference and must outlive it.
    QObject::connect(&settings, &Observable::changed, d, [&settings, list, heading, d] {
        // The dialog's parts may already be gone when a change arrives; the guarded pointers are
        // then null.
        if (!list || !heading)
            return;
        const AppSettings& s = settings.settings();
        const QvStrings texts(s.language);
        heading->setText(texts.shortcutsTitle());
        list->setContent(shortcutList(texts, s.noteInputScheme));
        d->relayout();
    });
    return qvOpenWithCloseButton(d, strings.reverbClose(), nullptr, scroll);
}
