/*
 * Builds the card of chord spellings: a bold title, then a scrolled two-column grid, then the
 * button row that dialog_parts adds. Each entry from chordTypesList becomes either a heading
 * across both columns or a pair of spellings and explanation. The grid is filled once and holds no
 * state afterwards, so the returned Pending is all that links the caller to the dialog.
 */
#include "app/dialogs/chord_types_dialog_view.h"

#include "app/dialogs/dialog_parts.h"
#include "i18n/qv_strings.h"
#include "shell/settings_dialog/chord_types_list.h"
#include "theme/qv_colors.h"
#include "widgets/overlay_dialog.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kFormsColumn = 160;

QFont formsFont(const QFont& base)
{
    // Families are tried in order; the same face is asked for under two spellings of its name
    // before the general monospace one.
    QFont f = base;
    f.setFamilies({QStringLiteral("IBM Plex Mono"), QStringLiteral("IBMPlexMono"), QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(12);
    f.setWeight(QFont::Bold);
    return f;
}

} // namespace

Pending<Done> showChordTypesDialog(QWidget* window, const QvStrings& s)
{
    // Without a window there is nothing to lie over, so the caller gets a result that is already
    // complete and does not wait.
    if (!window)
        return Pending<Done>::completed({});
    // The height limit leaves 48 px of the window free and stops at 640: a height of 600 gives
    // 552, one of 900 gives 640.
    auto* d = new QvOverlayDialog(window, true, {560, 24, [](int h) { return std::min(640, h - 48); }});
    d->setObjectName(QStringLiteral("qvChordTypesDialog"));
    QWidget* card = d->card();
    d->column()->addWidget(qvDialogText(s.chordTypesDialogTitle(), 15, card, {.bold = true}));
    d->column()->addSpacing(12);

    auto* scroll = new QvDialogScroll(560 - 44, card);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("chordTypesList"));
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 4, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(5);
    grid->setColumnMinimumWidth(0, kFormsColumn);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const settings_dialog::ChordTypesLine& line : settings_dialog::chordTypesList(s)) {
        if (line.section) {
            QLabel* title = qvDialogText(line.text, 12, list, {.bold = true});
            QPalette pal = title->palette();
            pal.setColor(QPalette::WindowText, QvColors::accent());
            title->setPalette(pal);
            // The first heading sits flush with the top; later ones get 8 px to set them off from
            // the section before.
            title->setContentsMargins(0, row == 0 ? 0 : 8, 0, 0);
            title->setObjectName(QStringLiteral("chordTypesSection"));
            grid->addWidget(title, row++, 0, 1, 2);
            continue;
        }
        QLabel* forms = qvDialogText(line.forms, 12, list);
        forms->setFont(formsFont(forms->font()));
        // The fixed width matches the column's minimum, so long spellings wrap inside it and the
        // explanations of all rows start at the same x.
        forms->setFixedWidth(kFormsColumn);
        forms->setObjectName(QStringLiteral("chordTypesForms"));
        QLabel* text = qvDialogText(line.text, 12, list, {.muted = true});
        text->setObjectName(QStringLiteral("chordTypesText"));
        grid->addWidget(forms, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    scroll->setContent(list);
    d->column()->addWidget(scroll, 1);
    d->column()->addSpacing(14);
    return qvOpenWithCloseButton(d, s.reverbClose());
}
