#pragma once

#include "base/animation.h"
#include "base/scheduler.h"
#include "sheet/state/sheet_ports.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QvMessageBar;

// The sheet pages' messages go to the window's message bar.
class QvMessageBarPort : public MessageBarPort {
public:
    explicit QvMessageBarPort(QvMessageBar* bar) : bar_(bar) {}
    void showMessage(const QString& text, std::chrono::milliseconds duration, bool persistent) override;
    void showRefusal(const QString& text, std::chrono::milliseconds duration) override;

private:
    QPointer<QvMessageBar> bar_;
};

// The layer over the whole window where the sheet pages put their passing entries (the smiley
// greeting). It never takes pointer input, and it is shown only while it holds an entry.
class QvWindowOverlay : public QWidget, public SheetOverlayPort {
public:
    static constexpr std::chrono::milliseconds smileyFade{5000};

    QvWindowOverlay(Scheduler& scheduler, QWidget* parent = nullptr);

    int showSmiley() override;
    void removeEntry(int id) override;

    int entryCount() const { return int(entries_.size()); }
    // The entry's widget while it is shown, else null.
    QWidget* entry(int id) const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    Scheduler& scheduler_;
    std::map<int, QPointer<QWidget>> entries_;
    int next_ = 1;
};

// A large face in the middle of the window that fades out.
class QvSmileyEntry : public QWidget {
public:
    QvSmileyEntry(Scheduler& scheduler, std::chrono::milliseconds fade, QWidget* parent = nullptr);
    double opacity() const { return 1.0 - fade_.progress(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QvAnimation fade_;
};
