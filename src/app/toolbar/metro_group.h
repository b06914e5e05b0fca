#pragma once

#include "app/toolbar/tb_controls.h"
#include "shell/in_place_edits.h"
#include "shell/toolbar/tempo_part_state.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLineEdit;

// The song's tempo: "♩=" and the number, changed by the wheel, a touchpad pan or typing into an
// inline field (a tap opens it; Enter or a tap outside commits, Escape discards). The typed tempo
// belongs to the tab in front when the field opened: it is one of that tab's editors, committed
// there by a command on its song, and reported to it even when another tab is in front by then.
class MgTempoPart : public TbControlView {
public:
    MgTempoPart(const TbEnv& env, QWidget* parent);
    ~MgTempoPart() override;

    void set(int bpm, std::function<void(int)> onChanged, const QString& tooltip, InPlaceEdits* edits);
    int bpm() const { return bpm_; }
    const MgTempoPartState& state() const { return state_; }
    QLineEdit* field() const { return field_; }
    QSizeF naturalSize() const override;

    void startEdit();
    void commit();
    void cancelEdit();

protected:
    void paintNatural(QPainter& p) override;
    bool takesTapAt(const QPointF& naturalPoint) const override { return !state_.editing() && TbControlView::takesTapAt(naturalPoint); }
    void tapped() override { startEdit(); }
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void report(std::optional<int> bpm);
    void endEditing();
    void placeField();
    double prefixWidth() const;

    MgTempoPartState state_;
    int bpm_ = 0;
    std::function<void(int)> onChanged_;
    InPlaceEdits* edits_ = nullptr;
    // Where the open field reports, and its place among its tab's editors.
    std::function<void(int)> editTarget_;
    InPlaceEdits::Open openEdit_;
    QLineEdit* field_ = nullptr;
    Scheduler::Handle focusRequest_;
    bool panning_ = false;
};

// The metronome switch: its icon in the accent colour while on.
class MgPart : public TbControlView {
public:
    MgPart(const TbEnv& env, QWidget* parent) : TbControlView(env, parent) {}
    void set(bool on, std::function<void()> onTap, const QString& tooltip);
    bool on() const { return on_; }
    QSizeF naturalSize() const override { return {34.0, 28.0}; }

protected:
    void paintNatural(QPainter& p) override;
    void tapped() override;

private:
    bool on_ = false;
    std::function<void()> onTap_;
};

// The count-in choice: the current value; a tap opens the list with the current one ticked.
class MgDropdownPart : public TbControlView {
public:
    MgDropdownPart(const TbEnv& env, QWidget* parent) : TbControlView(env, parent) {}
    void set(const QString& value, const QStringList& items, std::function<void(const QString&)> onSelected,
             const QString& tooltip);
    const QString& value() const { return value_; }
    QSizeF naturalSize() const override;
    void open();

protected:
    void paintNatural(QPainter& p) override;
    void tapped() override { open(); }

private:
    QString value_;
    QStringList items_;
    std::function<void(const QString&)> onSelected_;
};

// The framed strip of tempo, metronome and count-in, separated by thin lines.
class MetroGroup : public TbSpecControl {
public:
    MetroGroup(const TbEnv& env, QWidget* parent);
    QSizeF naturalSize() const override;
    MgTempoPart* tempo() const { return tempo_; }
    MgPart* metronome() const { return metronome_; }
    MgDropdownPart* countIn() const { return countIn_; }

protected:
    void applied() override;
    void paintNatural(QPainter& p) override;
    bool takesTapAt(const QPointF&) const override { return false; }
    Qt::CursorShape cursorShape() const override { return Qt::ArrowCursor; }
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutParts();

    MgTempoPart* tempo_;
    MgPart* metronome_;
    MgDropdownPart* countIn_;
};
