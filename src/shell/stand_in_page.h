#pragma once

#include "shell/workspace.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

// The sheet page until the real one is plugged in: the paper at the tab's zoom with the song's name
// on it, and the least of a sheet's answers that lets the window run: close and copy questions,
// opening a file (its name becomes the tab's), a new song's title, the pristine request. A song with
// unsaved changes asks before it closes (Discard or Cancel; saving needs the real sheet).
class StandInPage : public QWidget {
public:
    StandInPage(const SheetPageInputs& inputs, QWidget* parent = nullptr);
    ~StandInPage() override;

    void reconfigure(const SheetPageInputs& inputs) { inputs_ = inputs; }
    void place(const PageTransform& transform);
    const PageTransform& transform() const { return transform_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void onTabAktion();
    void onSongIo();
    void onSongInfo();
    void frageSchliessen();

    SheetPageInputs inputs_;
    PageTransform transform_;
    QPointer<QMessageBox> frage_;
    std::vector<QMetaObject::Connection> listeners_;
};

// Page hooks that make stand-in pages.
PageHooks standInPages();
