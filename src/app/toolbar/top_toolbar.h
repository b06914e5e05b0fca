#pragma once

#include "app/toolbar/tb_control_view.h"
#include "shell/toolbar/top_toolbar_items.h"
#include "shell/toolbar/top_toolbar_state.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

struct AppContext;
class HelpController;
class QvScrollAffordance;
class TbSpecControl;

// One group of the bar, registered for help: its labelled items (label above, controls below), the
// "+" between the two items of the display group and the short separators inside a row. It paints
// the labels and lines itself; the controls are its child widgets.
class TbGroupView : public QWidget {
public:
    static constexpr double kLabelSize = 10.0;
    static constexpr int kLabelWeight = 500;
    static constexpr double kLabelLineHeight = 1.25;
    // The label is drawn this much higher than its place (TbLabelLift).
    static constexpr double kLabelLift = 3.0;
    static constexpr double kLabelGap = 2.0;

    TbGroupView(const TbEnv& env, QWidget* parent);

    // Whether a group of this make-up (its sections and the kinds of its controls) can be shown by
    // this view; otherwise a new view is made.
    bool fits(const TbGroup& group) const;
    void apply(const TbGroup& group);
    const TbGroup& group() const { return group_; }
    void setScale(double scale);
    QSizeF naturalSize() const { return natural_; }
    void place(const QPointF& naturalTopLeft);
    const std::vector<TbSpecControl*>& controls() const { return controls_; }
    TbSpecControl* control(const QString& name) const;
    // Where the label of a section is drawn (before the lift), in the group's unscaled pixels.
    QRectF labelRect(int section) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct SectionPlace {
        QRectF box;
        QRectF label;
        std::vector<QPointF> controls;
        std::vector<double> shortSeparators;  // x of each line
        double rowTop = 0.0;
        // What the group draws there itself: its label, or the "+" between two items.
        QString text;
        bool plus = false;

        friend bool operator==(const SectionPlace&, const SectionPlace&) = default;
    };
    void relayout();

    TbEnv env_;
    TbGroup group_;
    std::vector<TbSpecControl*> controls_;
    std::vector<SectionPlace> places_;
    QSizeF natural_;
    QPointF naturalTopLeft_;
};

// The top tool bar: a 54 px strip under the menu bar with thirteen groups of controls in one row,
// scrolling sideways with a triangle at each end it can scroll towards when the window is too
// narrow, and reporting the row's natural width for the window's scaling. It is built again from
// the settings and the active tab whenever either changes, keeping its controls and scroll offset.
class QvTopToolbar : public QWidget {
public:
    static constexpr double kHeight = 54.0;
    static constexpr double kTriangleSlot = 22.0;
    static constexpr double kSeparatorSpace = 8.0;
    static constexpr double kSeparatorHeight = 34.0;

    struct Config {
        HelpController* help = nullptr;
        TopToolbarShared shared;
        // Filled with the row's natural width plus the inner space.
        Value<double>* naturalWidth = nullptr;
        // Where a choice in a list hands the keyboard focus back to.
        std::function<void()> unfocus;
    };

    QvTopToolbar(AppContext& context, Config config, QWidget* parent = nullptr);
    ~QvTopToolbar() override;

    void setTab(const TopToolbarTab& tab);
    void setScale(double scale);
    double scale() const { return env_.scale; }
    void rebuild();

    QvTopToolbarState& state() { return *state_; }
    const std::vector<TbGroupView*>& groups() const { return groups_; }
    TbGroupView* group(const QString& helpId) const;
    TbSpecControl* control(const QString& name) const;
    TbSpecControl* instrumentButton() const { return control(QStringLiteral("instrument")); }
    QWidget* strip() const { return viewport_; }
    QWidget* row() const;
    QvScrollAffordance* backTriangle() const { return back_; }
    QvScrollAffordance* forwardTriangle() const { return forward_; }
    // The row's width at scale 1; 0 before the first build.
    double rowWidth() const { return rowWidth_; }
    // Offset and extents of the strip at scale 1; none before it has a width.
    std::optional<StripScroll> scrollPosition() const;
    void jumpTo(double offset);
    int builds() const { return builds_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    class Row;
    void relayout();
    void scheduleAffordance();

    AppContext& context_;
    Config config_;
    TbEnv env_;
    // Takes the natural width when nobody asked for it.
    Value<double> ownWidth_{0.0};
    std::unique_ptr<QvTopToolbarState> state_;
    QvScrollAffordance* back_;
    QWidget* viewport_;
    Row* row_;
    QvScrollAffordance* forward_;
    std::vector<TbGroupView*> groups_;
    double rowWidth_ = 0.0;
    double offset_ = 0.0;
    int builds_ = 0;
    int rebuildDepth_ = 0;
    bool shown_ = false;
    bool alive_ = true;
    Scheduler::Handle affordance_;
};
