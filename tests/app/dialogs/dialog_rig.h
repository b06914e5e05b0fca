/*
 * Gives a dialog a real top-level window to open over and finds what appeared there. A test opens
 * a dialog with window as its parent, takes it from dialogs(), works its buttons and labels, and
 * calls settle() after closing so that the deferred deletion runs before the next step.
 */
#pragma once

// A shown, active window for the program's own dialogs, with a stand-in clock, settings and browser.

#include "app/dialogs/url_opener.h"
#include "base/fake_scheduler.h"
#include "settings/app_settings_controller.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <vector>

class RecordingUrlOpener : public UrlOpener {
public:
    void open(const QUrl& url) override { opened.push_back(url); }
    std::vector<QUrl> opened;
};

struct DialogRig {
    explicit DialogRig(AppLanguage language = AppLanguage::en, QSize size = QSize(1000, 800))
    {
        settings.setLanguage(language);
        window.resize(size);
        window.show();
        // Keyboard focus needs an active window, so the constructor waits for it; a wait that
        // times out is not reported here.
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
    }

    // The dialogs lying over the window, bottom to top.
    std::vector<QvOverlayDialog*> dialogs() const
    {
        std::vector<QvOverlayDialog*> open;
        // Qt keeps child widgets in stacking order, so the last entry is the topmost dialog. A
        // closed dialog stays a child until its deferred deletion, which is why isOpen() is asked
        // too.
        for (QvOverlayDialog* d : window.findChildren<QvOverlayDialog*>(Qt::FindDirectChildrenOnly)) {
            if (d->isOpen())
                open.push_back(d);
        }
        return open;
    }

    static QvDialogButton* button(const QWidget* in, const QString& label)
    {
        // The label must match exactly, in the rig's language; without a match the result is null.
        for (QvDialogButton* b : in->findChildren<QvDialogButton*>()) {
            if (b->text() == label)
                return b;
        }
        return nullptr;
    }

    static QStringList texts(const QWidget* in)
    {
        QStringList out;
        for (const QLabel* l : in->findChildren<QLabel*>())
            out << l->text();
        return out;
    }

    // Lets closed dialogs go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    FakeScheduler clock;
    AppSettingsController settings{AppSettings::defaults(), [](const AppSettings&) {}};
    RecordingUrlOpener browser;
    // Declared last and so destroyed first: the dialogs, its children, go while the clock,
    // settings and browser still exist.
    QWidget window;
};
