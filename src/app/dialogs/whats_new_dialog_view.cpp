#include "app/dialogs/whats_new_dialog_view.h"

#include "app/dialogs/dialog_parts.h"
#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "shell/whats_new_store.h"
#include "theme/qv_colors.h"
#include "widgets/overlay_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

Pending<Done> showWhatsNewDialog(QWidget* window, const QvStrings& s)
{
    auto* d = new QvOverlayDialog(window, true,
                                  {720, 24, [](int windowHeight) { return std::max(windowHeight * 85 / 100, 360); }});
    d->setObjectName(QStringLiteral("qvWhatsNewDialog"));
    QWidget* card = d->card();
    QVBoxLayout* column = d->column();

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new QvDialogIcon(QvDialogIcon::Kind::newRelease, 20, card));
    header->addWidget(qvDialogText(s.whatsNewTitle(VrnFile::appVersion()), 16, card, false, true), 1);
    column->addLayout(header);
    column->addSpacing(4);
    column->addWidget(qvDialogText(qvVersionText(s), 12, card, true));
    column->addSpacing(12);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 6, 0);
    rows->setSpacing(8);
    const std::vector<WhatsNewSection> sections = whatsNewSections(s, VrnFile::appVersion());
    for (size_t i = 0; i < sections.size(); ++i) {
        // The title names the first section.
        if (i > 0) {
            rows->addSpacing(8);
            rows->addWidget(qvDialogText(s.whatsNewTitle(sections[i].version), 14, list, false, true));
        }
        for (const QString& item : sections[i].items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            QLabel* bullet = qvDialogText(QStringLiteral("•"), 13, list);
            bullet->setWordWrap(false);
            QPalette pal = bullet->palette();
            pal.setColor(QPalette::WindowText, QvColors::accent());
            bullet->setPalette(pal);
            row->addWidget(bullet, 0, Qt::AlignTop);
            row->addWidget(qvDialogText(item, 13, list), 1);
            rows->addLayout(row);
        }
    }
    rows->addStretch(1);
    auto* scroll = new QvDialogScroll(list, card);
    scroll->setObjectName(QStringLiteral("qvWhatsNewList"));
    column->addWidget(scroll, 1);
    column->addSpacing(16);
    return qvOpenWithCloseButton(d, s.reverbClose());
}
