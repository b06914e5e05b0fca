#pragma once

#include "base/pending.h"
#include "base/scheduler.h"
#include "model/bar.h"
#include "model/marker_kind.h"
#include "model/volta.h"
#include "sheet/state/sheet_ports.h"

#include <QLabel>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class SongFormPort;

// The popups of the song form on the sheet: the barline, volta and section label menus and the two
// steppers. They show what the page offers and hand every choice to its members; each completes
// when its popup (and a stepper opened from it) has closed, and gives the sheet its focus back.

// An 18 × 14 box with an up or down arrow; a press anywhere in it runs the tap, and so do Space and
// Enter while it has the keyboard (a dialog's owner lets Tab reach it).
class StepArrow : public QWidget {
public:
    StepArrow(bool up, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {18, 14}; }
    bool up() const { return up_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    bool up_;
    std::function<void()> onTap_;
};

// A count with an up and a down arrow, held in [min, max]; a step that changes the count reports
// the new one. The label shows the count through the given text.
class FormStepper : public QWidget {
public:
    FormStepper(int initial, int min, int max, std::function<QString(int)> text, std::function<void(int)> onChanged,
                QWidget* parent = nullptr);
    int value() const { return value_; }
    QString text() const { return label_->text(); }
    void set(int v);
    StepArrow* upArrow() const { return up_; }
    StepArrow* downArrow() const { return down_; }

private:
    int value_;
    int min_;
    int max_;
    std::function<QString(int)> text_;
    std::function<void(int)> onChanged_;
    QLabel* label_;
    StepArrow* up_;
    StepArrow* down_;
};

// The repeat count of a repeat end: "n×", 2 … 99.
FormStepper* makeRepeatCountStepper(int initialCount, std::function<void(int)> onChanged);
// The passes of a first ending: "1." or "1.–k.", 1 … 8.
FormStepper* makeVoltaPassStepper(int initialPasses, std::function<void(int)> onChanged);

Pending<Done> showBarlineMenuPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler, int bar,
                                   Barline barline, QPointF global);
// One popup is one undo step however many clicks it takes; none when nothing changed.
Pending<Done> showRepeatCountStepperPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler, int bar,
                                          QPointF global);
Pending<Done> showVoltaMenuPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler, const VoltaPair& pair,
                                 QPointF global);
Pending<Done> showVoltaPassStepperPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler,
                                        const VoltaPair& pair, QPointF global);
// The menu of a marker glyph: one delete row named after the kind; true when it was chosen.
Pending<bool> showMarkerMenuPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler, MarkerKind kind,
                                  QPointF global);
// The menu of a free text: small, medium and large (the current one ticked), then delete, which
// reads "Show as chord again" for a chord text block.
Pending<std::optional<FreeTextMenuAction>> showFreeTextMenuPopup(SongFormPort& page, QWidget* caller,
                                                                  Scheduler& scheduler, FreeTextSize current,
                                                                  bool chordTextblock, QPointF global);
Pending<Done> showSectionMenuPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler, int bar,
                                   QPointF global);
