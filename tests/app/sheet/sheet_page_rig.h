#pragma once

// One tab's sheet page alone, placed as the workspace places it, with a stand-in clock, status pill,
// settings, document dialogs and audio engine. Shared by the tests that drive a sheet page with the
// mouse and keys.

#include "app/sheet/sheet_page.h"

#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/fake_document_ports.h"
#include "shell/fake_ports.h"
#include "shell/help/help_mode.h"
#include "shell/noten_ablage.h"
#include "widgets/popup_overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

struct SheetPageRigOptions {
    std::optional<AppLanguage> language = std::nullopt;
    std::optional<SongModus> modus = std::nullopt;
    bool withEngine = false;  // the page previews notes through the fake engine
    bool activate = false;    // the page is the active window, as when the user works in it
    HelpController* help = nullptr;  // where the page registers its help areas
};

struct SheetPageRig {
    explicit SheetPageRig(SheetPageRigOptions options = {})
    {
        if (options.language)
            settings.setLanguage(*options.language);
        if (options.modus)
            settings.setGlobalModus(*options.modus);
        SheetPageInputs in;
        in.context = &context;
        in.tab = tab;
        in.isActive = true;
        in.documents = &documents;
        in.notenAblage = &ablage;
        in.help = options.help;
        if (options.withEngine)
            in.audioEngine = &engine;
        page = std::make_unique<SheetPage>(in);
        place(1.0);
        page->show();
        // Painted once, as the window paints it before anyone can point at it.
        QApplication::processEvents();
        if (options.activate)
            QApplication::setActiveWindow(page.get());
        clock.advance(std::chrono::seconds(1));
    }

    PageSheetState& state() { return page->state(); }

    void place(double zoom)
    {
        PageTransform t;
        t.zoom = zoom;
        page->resize(int(1300 * zoom), int(4409 * zoom));
        page->place(t);
    }
    // The widget point of a sheet point.
    QPoint widgetAt(QPointF sheet) const { return page->toWidget(QRectF(sheet, QSizeF(0, 0))).topLeft().toPoint(); }
    QPointF centreOf(int bar) const { return page->layout().bar(bar)->rect.center(); }

    // A pointer event as the window delivers it to the canvas.
    void sendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(type, at, page->mapToGlobal(QPointF(at)), button, held, modifiers);
        QApplication::sendEvent(page.get(), &e);
    }

    // The popup menu open over the page, its row labels without dividers, and a click on a row.
    QvPopupOverlay* popup() const
    {
        for (auto* o : page->findChildren<QvPopupOverlay*>())
            if (!o->removed())
                return o;
        return nullptr;
    }
    std::vector<QString> rowLabels() const
    {
        std::vector<QString> out;
        for (const QvMenuRowData& r : popup()->config().entries)
            if (!r.isDivider)
                out.push_back(r.label);
        return out;
    }
    void chooseRow(int index)
    {
        QvPopupOverlay* o = popup();
        ASSERT_NE(o, nullptr);
        QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {},
                          o->mapTo(page.get(), o->rowRect(index).center().toPoint()));
        clock.flush();
    }

    FakeScheduler clock;
    StatusOverlayController status{clock};
    AppSettingsController settings{AppSettings::defaults(), [](const AppSettings&) {}};
    AppContext context{settings, status, clock};
    std::shared_ptr<DokumentTab> tab = std::make_shared<DokumentTab>(clock);
    FakeDocumentDialogs questions;
    DocumentServices documents{nullptr, &questions, nullptr, nullptr, nullptr};
    FakeAudioEngine engine;
    NotenAblage ablage;
    std::unique_ptr<SheetPage> page;
};

}  // namespace
