/*
 * Shows the changes of recent versions as a bulleted list in an overlay dialog. The list sits in a
 * scroll area that reports the full height of its content for a given width, so the card can grow
 * before scrolling starts. The texts are built once, when the dialog opens, and the returned
 * Pending comes from the shared helper that adds the close button.
 */
#include "app/dialogs/whats_new_dialog_view.h"

#include "app/dialogs/dialog_parts.h"
#include "i18n/qv_strings.h"
#include "model/app_version.h"
#include "shell/whats_new_store.h"
#include "theme/qv_colors.h"
#include "widgets/overlay_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The list asks for its whole height, so that the card grows with it up to its limit and only then
// scrolls.
class QvWhatsNewScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    bool hasHeightForWidth() const override { return widget() != nullptr; }
    // Takes the frame off both sides before asking the list, and adds it back to the answer. With
    // a frame of 1 and a width of 300 the list is asked for 298, and its 500 become 502.
    int heightForWidth(int width) const override
    {
        QWidget* w = widget();
        if (!w)
            return QScrollArea::heightForWidth(width);
        const int inner = width - 2 * frameWidth();
        return (w->hasHeightForWidth() ? w->heightForWidth(inner) : w->sizeHint().height()) + 2 * frameWidth();
    }
};

} // namespace

Pending<Done> showWhatsNewDialog(QWidget* window, const QvStrings& s)
{
    // The function yields 85 % of the window's height but at least 360: a window of 1000 gives
    // 850, one of 400 would give 340 and gets 360.
    auto* d = new QvOverlayDialog(window, true,
                                  {720, 24, [](int windowHeight) { return std::max(windowHeight * 85 / 100, 360); }});
    d->setObjectName(QStringLiteral("qvWhatsNewDialog"));
    QWidget* card = d->card();
    QVBoxLayout* column = d->column();

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new QvDialogIcon(QvDialogIcon::Kind::newRelease, 20, card));
    header->addWidget(qvDialogText(s.whatsNewTitle(app_version::number()), 16, card, {.bold = true}), 1);
    column->addLayout(header);
    column->addSpacing(4);
    column->addWidget(qvDialogText(qvVersionText(s), 12, card, {.muted = true}));
    column->addSpacing(12);

    auto* scroll = new QvWhatsNewScroll(card);
    scroll->setObjectName(QStringLiteral("qvWhatsNewList"));
    // The list follows the viewport's width, so its texts wrap there; with the horizontal bar off,
    // anything wider would be cut.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 6, 0);
    rows->setSpacing(8);
    const std::vector<WhatsNewSection> sections = whatsNewSections(s, app_version::number());
    for (size_t i = 0; i < sections.size(); ++i) {
        // The title names the first section.
        if (i > 0) {
            rows->addSpacing(8);
            rows->addWidget(qvDialogText(s.whatsNewTitle(sections[i].version), 14, list, {.bold = true}));
        }
        for (const QString& item : sections[i].items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            QLabel* bullet = qvDialogText(QStringLiteral("•"), 13, list);
            bullet->setWordWrap(false);
            QPalette pal = bullet->palette();
            pal.setColor(QPalette::WindowText, QvColors::accent());
            bullet->setPalette(pal);
            // Keeps the bullet beside the first line when the item's text wraps.
            row->addWidget(bullet, 0, Qt::AlignTop);
            row->addWidget(qvDialogText(item, 13, list), 1);
            rows->addLayout(row);
        }
    }
    // Takes up spare height, so that a short list stays together at the top.
    rows->addStretch(1);
    // The scroll area takes ownership of the list and switches its background fill on, so the fill
    // can be turned off only after this call.
    scroll->setWidget(list);
    // The scroll area fills what it holds; the list lies on the card.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    column->addSpacing(16);
    return qvOpenWithCloseButton(d, s.reverbClose());
}
