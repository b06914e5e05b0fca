/*
 * Builds the tool bar's row of groups from plain item descriptions and lays it out, paints it and
 * scrolls it sideways. A rebuild asks the state object for the items. It hands them to the
 * existing group views when their make-up still matches and otherwise makes new views. Sizes then
 * flow upwards: controls give natural sizes, a group places its controls and sums them, and the
 * bar sets the groups side by side. Places and offsets are kept unscaled and are multiplied by the
 * scale only when widget geometry is set or a painter is scaled. Each relayout or scroll leads to
 * a new look at the triangles, which may ask for another rebuild.
 */
#include "app/toolbar/top_toolbar.h"

#include "app/help/help_region.h"
#include "app/toolbar/metro_group.h"
#include "app/toolbar/tb_controls.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/app_context.h"
#include "theme/qv_colors.h"
#include "widgets/small_controls.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The short separator inside a row: 6 px, a line 1 px wide and 28 high, 6 px.
constexpr double kTbShortSeparator = 13.0;
constexpr double kTbShortSeparatorHeight = 28.0;
constexpr double kTbControlHeight = 28.0;

TbText tbGroupLabel(const QString& text)
{
    return TbText{text, TbGroupView::kLabelSize, TbGroupView::kLabelWeight, TbGroupView::kLabelLineHeight};
}

TbText tbPlusSign()
{
    return TbText{QStringLiteral("+"), 14.0, 500, 1.0};
}

TbSpecControl* tbMakeControl(TbControlKind kind, const TbEnv& env, QWidget* parent)
{
    if (kind == TbControlKind::metro)
        return new MetroGroup(env, parent);
    return TbSpecControl::make(kind, env, parent);
}

} // namespace

// ---- TbGroupView ----

TbGroupView::TbGroupView(const TbEnv& env, QWidget* parent) : QWidget(parent), env_(env)
{
}

// Compares only what decides which child widgets exist: help id, sections, and each control's kind
// and name in order. Labels, widths, flags and tool tips may differ, since apply() carries them
// over.
bool TbGroupView::fits(const TbGroup& group) const
{
    if (group.helpId != group_.helpId || group.sections.size() != group_.sections.size())
        return false;
    for (size_t i = 0; i < group.sections.size(); ++i) {
        const TbSection& a = group.sections[i];
        const TbSection& b = group_.sections[i];
        if (a.kind != b.kind || a.controls.size() != b.controls.size())
            return false;
        for (size_t j = 0; j < a.controls.size(); ++j)
            if (a.controls[j].kind != b.controls[j].kind || a.controls[j].name != b.controls[j].name)
                return false;
    }
    return true;
}

// After the first call, pass only a group for which fits() is true. The controls are made once,
// and later calls match them to the items by position alone, so a longer group would index past
// the end of controls_.
void TbGroupView::apply(const TbGroup& group)
{
    // Must be read before group_ is overwritten, as the empty help id is part of the test for a
    // first call.
    const bool fresh = controls_.empty() && group_.helpId.isEmpty();
    group_ = group;
    if (fresh) {
        for (const TbSection& s : group_.sections)
            for (const TbControl& c : s.controls) {
                TbSpecControl* view = tbMakeControl(c.kind, env_, this);
                // A child added to a parent that is already visible stays hidden until it is shown
                // explicitly.
                view->show();
                controls_.push_back(view);
            }
    }
    size_t k = 0;
    for (const TbSection& s : group_.sections)
        for (const TbControl& c : s.controls) {
            TbControl shown = c;
            // The item's tool tip wraps its control (the drop-downs have none of their own).
            if (shown.tooltip.isEmpty())
                shown.tooltip = s.tooltip;
            controls_[k++]->apply(shown);
        }
    relayout();
}

TbSpecControl* TbGroupView::control(const QString& name) const
{
    for (TbSpecControl* c : controls_)
        if (c->spec().name == name)
            return c;
    return nullptr;
}

// An index out of range gives an empty rectangle, and so does a "+" section, whose label place is
// never set.
QRectF TbGroupView::labelRect(int section) const
{
    return section >= 0 && section < int(places_.size()) ? places_[size_t(section)].label : QRectF();
}

void TbGroupView::setScale(double scale)
{
    if (scale == env_.scale)
        return;
    env_.scale = scale;
    for (TbSpecControl* c : controls_)
        c->setScale(scale);
    relayout();
    // The places are unscaled and so compare equal after a change of scale alone; relayout() would
    // then not ask for the repaint.
    update();
}

// Works in two passes: the first places the sections from left to right with their tops at 0 and
// finds the greatest height, the second moves each down to the common bottom line and places the
// controls.
void TbGroupView::relayout()
{
    // The old places are kept for the comparison at the end, which decides whether to repaint.
    const std::vector<SectionPlace> shown = std::move(places_);
    places_.clear();
    // The label height is taken from a fixed letter, so it is the same for every section whatever
    // its text.
    const TbText labelMetrics = tbGroupLabel(QStringLiteral("M"));
    double width = group_.sidePadding;
    double height = 0.0;
    size_t k = 0;
    for (const TbSection& s : group_.sections) {
        SectionPlace place;
        place.text = s.label;
        place.plus = s.kind == TbSection::Kind::plus;
        if (s.kind == TbSection::Kind::plus) {
            // A "+" section must carry no controls: k is not moved on here, while apply() makes a
            // view for every control of every section.
            const double w = 6.0 + tbPlusSign().width() + 6.0;
            place.box = QRectF(width, 0.0, w, kTbControlHeight);
        } else {
            double rowWidth = 0.0;
            double rowHeight = 0.0;
            std::vector<double> xs;
            for (size_t j = 0; j < s.controls.size(); ++j) {
                const QSizeF size = controls_[k + j]->naturalSize();
                xs.push_back(rowWidth);
                rowWidth += size.width();
                rowHeight = std::max(rowHeight, size.height());
                // The space after a control counts only when another one follows, so the last gap
                // or separator of a row is dropped.
                if (j + 1 < s.controls.size()) {
                    if (s.controls[j].shortSeparatorAfter) {
                        // After a single 28 px control the line stands at 34 and the next control
                        // starts at 41. The x is relative to the row until the row's left edge is
                        // known.
                        place.shortSeparators.push_back(rowWidth + 6.0);
                        rowWidth += kTbShortSeparator;
                    } else {
                        rowWidth += s.controls[j].gapAfter;
                    }
                }
            }
            const double labelWidth = tbGroupLabel(s.label).width();
            const double labelHeight = labelMetrics.height();
            // The wider of label and row sets the column and the other is centred in it: a 28 px
            // row under a 40 px label starts 6 px in.
            const double column = std::max(labelWidth, rowWidth);
            place.box = QRectF(width, 0.0, column, labelHeight + kLabelGap + rowHeight);
            place.label = QRectF(width + (column - labelWidth) / 2.0, 0.0, labelWidth, labelHeight);
            place.rowTop = labelHeight + kLabelGap;
            const double rowLeft = width + (column - rowWidth) / 2.0;
            for (size_t j = 0; j < s.controls.size(); ++j) {
                const QSizeF size = controls_[k + j]->naturalSize();
                place.controls.emplace_back(rowLeft + xs[j], place.rowTop + (rowHeight - size.height()) / 2.0);
            }
            for (double& x : place.shortSeparators)
                x += rowLeft;
            k += s.controls.size();
        }
        // QRectF::right() is left plus width, without the one-pixel difference of QRect, so the
        // next section starts exactly at this edge.
        width = place.box.right();
        height = std::max(height, place.box.height());
        places_.push_back(place);
    }
    width += group_.sidePadding;
    // The parts of a group stand on one line at their bottom edges.
    k = 0;
    for (size_t i = 0; i < places_.size(); ++i) {
        SectionPlace& place = places_[i];
        // A 28 px box beside one 42 px high moves down by 14; label, row top and controls must
        // move with it.
        const double drop = height - place.box.height();
        place.box.translate(0.0, drop);
        place.label.translate(0.0, drop);
        place.rowTop += drop;
        for (QPointF& at : place.controls) {
            at.ry() += drop;
            controls_[k++]->place(at);
        }
    }
    natural_ = QSizeF(width, height);
    // The size may have changed, so the geometry is set again at the last known position; the
    // bar's own relayout() moves the group afterwards if needed.
    place(naturalTopLeft_);
    // A new size repaints the group by itself; its labels and short lines only when they change.
    if (places_ != shown)
        update();
}

// The position is rounded to the nearest pixel but the size is rounded up, so that the content is
// not cut. At scale 1.25, x 10.5 becomes 13 (from 13.125) and a width of 50.5 becomes 64 (from
// 63.125).
void TbGroupView::place(const QPointF& naturalTopLeft)
{
    naturalTopLeft_ = naturalTopLeft;
    const double s = env_.scale;
    const QRect r(QPoint(int(std::lround(naturalTopLeft.x() * s)), int(std::lround(naturalTopLeft.y() * s))),
                  QSize(int(std::ceil(natural_.width() * s)), int(std::ceil(natural_.height() * s))));
    if (geometry() != r)
        setGeometry(r);
}

void TbGroupView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(env_.scale, env_.scale);
    for (size_t i = 0; i < places_.size() && i < group_.sections.size(); ++i) {
        const TbSection& s = group_.sections[i];
        const SectionPlace& place = places_[i];
        if (s.kind == TbSection::Kind::plus) {
            tbPlusSign().drawCentred(p, place.box, QvColors::textSecondary());
            continue;
        }
        tbGroupLabel(s.label).draw(p, place.label.topLeft() - QPointF(0.0, kLabelLift), QvColors::textSecondary());
        for (double x : place.shortSeparators) {
            const double top = place.rowTop + (kTbControlHeight - kTbShortSeparatorHeight) / 2.0;
            p.fillRect(QRectF(x, top, 1.0, kTbShortSeparatorHeight), QvColors::borderMid());
        }
    }
}

// ---- The row ----

// The groups side by side, with the separators between them.
class QvTopToolbar::Row : public QWidget {
public:
    explicit Row(QWidget* parent) : QWidget(parent) {}

    double scale = 1.0;
    double height = 0.0;
    std::vector<double> separators;  // x of each separator line, unscaled

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.scale(scale, scale);
        // Centres the line in the height above the bottom border: with 53 px there, a 34 px line
        // starts at 9.5.
        const double top = (height - kSeparatorHeight) / 2.0;
        for (double x : separators)
            p.fillRect(QRectF(x, top, 1.0, kSeparatorHeight), QvColors::borderMid());
    }
};

// ---- QvTopToolbar ----

QvTopToolbar::QvTopToolbar(AppContext& context, Config config, QWidget* parent)
    : QWidget(parent),
      context_(context),
      config_(std::move(config)),
      env_{&context.scheduler, &context.settings, 1.0, config_.unfocus},
      back_(new QvScrollAffordance(false, [this] { state_->scrollToEdge(false); }, std::nullopt, this)),
      viewport_(new QWidget(this)),
      row_(new Row(viewport_)),
      forward_(new QvScrollAffordance(true, [this] { state_->scrollToEdge(true); }, std::nullopt, this))
{
    // The hooks and the triangles' callbacks capture this and use members set up later, state_
    // among them, so they must not run before the constructor has made it.
    QvTopToolbarState::Hooks hooks;
    hooks.rebuild = [this] { rebuild(); };
    hooks.mounted = [this] { return alive_; };
    hooks.rowWidth = [this]() -> std::optional<double> {
        return rowWidth_ > 0.0 ? std::optional<double>(rowWidth_) : std::nullopt;
    };
    hooks.scrollPosition = [this] { return scrollPosition(); };
    hooks.jumpTo = [this](double offset) { jumpTo(offset); };
    // Without a width value in the config, the bar's own ownWidth_ takes the report, so the state
    // has a target either way.
    state_ = std::make_unique<QvTopToolbarState>(context.scheduler, config_.shared,
                                                 config_.naturalWidth ? *config_.naturalWidth : ownWidth_, std::move(hooks));
    back_->hide();
    forward_->hide();
    setStyleSheet(QvTooltipStyle::styleSheetFor(env_.scale));
}

QvTopToolbar::~QvTopToolbar()
{
    // Cleared first, so that a rebuild asked for while the state is being disposed of returns at
    // once. The pending look at the triangles is cancelled because its callback uses this object.
    alive_ = false;
    affordance_.cancel();
    state_->dispose();
}

void QvTopToolbar::setTab(const TopToolbarTab& tab)
{
    if (tab == state_->tab())
        return;
    state_->setTab(tab);
    rebuild();
}

void QvTopToolbar::setScale(double scale)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // relayout() divides by the scale.
    if (!(scale > 0.0) || scale == env_.scale)
        return;
    env_.scale = scale;
    setStyleSheet(QvTooltipStyle::styleSheetFor(scale));
    for (TbGroupView* g : groups_)
        g->setScale(scale);
    relayout();
    update();
}

QWidget* QvTopToolbar::row() const
{
    return row_;
}

TbGroupView* QvTopToolbar::group(const QString& helpId) const
{
    for (TbGroupView* g : groups_)
        if (g->group().helpId == helpId)
            return g;
    return nullptr;
}

// Gives nullptr for an unknown name. Don't keep the pointer across a rebuild: when the items no
// longer fit, all group views are deleted along with their controls.
TbSpecControl* QvTopToolbar::control(const QString& name) const
{
    for (TbGroupView* g : groups_)
        if (TbSpecControl* c = g->control(name))
            return c;
    return nullptr;
}

void QvTopToolbar::rebuild()
{
    // Nothing is built while the tab is incomplete; the views made earlier stay as they are.
    if (!alive_ || !state_->tab().complete())
        return;
    // A rebuild that the triangles' report asks for comes back once; never deeper.
    if (rebuildDepth_ > 2)
        return;
    ++rebuildDepth_;
    ++builds_;
    const AppSettings& s = context_.settings.settings();
    const QvStrings strings(s.language);
    const bool modeB = s.globalModus == SongModus::modeB;
    const bool showNotation = modeB ? s.showNotationInModeB : s.showNotationInModeA;
    const std::vector<TbGroup> row = state_->buildToolbarItems(showNotation, modeB, s, strings).row();
    // The sizes must be compared first, since std::equal reads as many entries of groups_ as row
    // has.
    const bool fits = row.size() == groups_.size() &&
                      std::equal(row.begin(), row.end(), groups_.begin(),
                                 [](const TbGroup& g, const TbGroupView* v) { return v->fits(g); });
    if (!fits) {
        // One group that does not fit replaces them all, which keeps groups_ in the same order as
        // row.
        for (TbGroupView* g : groups_)
            delete g;
        groups_.clear();
        for (const TbGroup& g : row) {
            auto* view = new TbGroupView(env_, row_);
            view->apply(g);
            new HelpRegion(config_.help, g.helpId, view);
            view->show();
            groups_.push_back(view);
        }
    } else {
        for (size_t i = 0; i < row.size(); ++i)
            groups_[i]->apply(row[i]);
    }
    relayout();
    --rebuildDepth_;
}

// The extents are in unscaled pixels: a row of 1200 in a viewport 1000 px wide at scale 1.25 shows
// 800, so the offset runs from 0 to 400. A row that fits gives a maximum of 0.
std::optional<StripScroll> QvTopToolbar::scrollPosition() const
{
    if (viewport_->width() <= 0 || rowWidth_ <= 0.0)
        return std::nullopt;
    const double viewport = viewport_->width() / env_.scale;
    return StripScroll{offset_, 0.0, std::max(0.0, rowWidth_ - viewport)};
}

void QvTopToolbar::jumpTo(double offset)
{
    const std::optional<StripScroll> s = scrollPosition();
    // Callers may pass any offset beyond the ends; it is clamped here, and is 0 while the strip
    // has no width.
    const double next = s ? std::clamp(offset, s->min, s->max) : 0.0;
    if (next != offset_) {
        offset_ = next;
        row_->move(int(std::lround(-offset_ * env_.scale)), 0);
    }
    // Every scroll movement looks at the triangles again.
    state_->recomputeAffordance();
}

// The order matters: the groups give the row's width, the triangles' slots give the viewport's
// width, and only with both can the offset be clamped.
void QvTopToolbar::relayout()
{
    const double s = env_.scale;
    const double inner = height() / s - 1.0;  // above the bottom border
    double x = 0.0;
    const std::vector<double> shownSeparators = std::move(row_->separators);
    row_->separators.clear();
    for (size_t i = 0; i < groups_.size(); ++i) {
        TbGroupView* g = groups_[i];
        g->place(QPointF(x, (inner - g->naturalSize().height()) / 2.0));
        x += g->naturalSize().width();
        const TbGroup& spec = g->group();
        // With x at 100 the line stands at 108 and the next group starts at 117. A separator after
        // the last group is neither drawn nor counted, whereas a gap there still adds to the row's
        // width.
        if (spec.after == TbAfter::separator && i + 1 < groups_.size()) {
            row_->separators.push_back(x + kSeparatorSpace);
            x += 2.0 * kSeparatorSpace + 1.0;
        } else if (spec.after == TbAfter::gap) {
            x += spec.gap;
        }
    }
    rowWidth_ = x;
    if (row_->scale != s || row_->height != inner || row_->separators != shownSeparators) {
        row_->scale = s;
        row_->height = inner;
        row_->update();
    }

    const double pad = QvTopToolbarState::kInnerSpace;
    // These are the state's answers from its last look, which may be out of date for the new
    // width; the look scheduled at the end brings them up to date.
    const double backWidth = state_->canScrollBack() ? kTriangleSlot : 0.0;
    const double forwardWidth = state_->canScrollForward() ? kTriangleSlot : 0.0;
    const int h = int(std::lround(inner * s));
    const int left = int(std::lround(pad * s));
    const int backW = int(std::lround(backWidth * s));
    const int forwardW = int(std::lround(forwardWidth * s));
    const int right = width() - int(std::lround(pad * s));
    // The fixed width is set before the geometry because setGeometry() keeps within a widget's
    // minimum and maximum size. A triangle without a slot keeps a width of 1 and is hidden.
    back_->setFixedWidth(std::max(1, backW));
    back_->setGeometry(left, 0, backW, h);
    back_->setVisible(backW > 0);
    forward_->setFixedWidth(std::max(1, forwardW));
    forward_->setGeometry(right - forwardW, 0, forwardW, h);
    forward_->setVisible(forwardW > 0);
    viewport_->setGeometry(left + backW, 0, std::max(0, right - forwardW - left - backW), h);
    // The spare pixel covers rounding: a group at 10.6 that is 20.2 wide ends at 11 + 21 = 32,
    // while the row's 30.8 rounds up to only 31.
    row_->resize(int(std::ceil(rowWidth_ * s)) + 1, h);
    // The offset stays inside the extents of the strip as it is now.
    const std::optional<StripScroll> pos = scrollPosition();
    offset_ = pos ? std::clamp(offset_, pos->min, pos->max) : 0.0;
    row_->move(int(std::lround(-offset_ * s)), 0);
    // The bar's own face is its background and bottom border: moved children uncover what they
    // covered by themselves, and a new size repaints it.
    scheduleAffordance();
}

void QvTopToolbar::scheduleAffordance()
{
    // Several relayouts before the callback runs share one look at the triangles.
    if (affordance_.active())
        return;
    // Once the frame is laid out, as the window's own layout may still move this bar.
    affordance_ = context_.scheduler.after(Scheduler::Duration(0), [this] {
        // Given up before the look, so that a relayout set off by it can schedule the next one.
        affordance_.release();
        state_->recomputeAffordance();
    });
}

void QvTopToolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::barBg());
    // The border stays at least one pixel thick at scales below 1.
    const double border = std::max(1.0, env_.scale);
    p.fillRect(QRectF(0.0, height() - border, width(), border), QvColors::border());
}

void QvTopToolbar::resizeEvent(QResizeEvent*)
{
    relayout();
}

void QvTopToolbar::showEvent(QShowEvent*)
{
    // The state hears of the first showing only; hiding the bar and showing it again does not
    // repeat it.
    if (shown_)
        return;
    shown_ = true;
    state_->shown();
}

void QvTopToolbar::wheelEvent(QWheelEvent* e)
{
    // A sideways turn of the wheel or a sideways swipe moves the strip; an upright one is left to
    // whoever claims it (the tempo).
    const QPoint pixels = e->pixelDelta();
    // Pixel deltas are preferred where the device gives them. Otherwise the angle is halved, so a
    // usual notch of 120 moves 60 pixels.
    const double dx = pixels.isNull() ? e->angleDelta().x() / 2.0 : double(pixels.x());
    if (dx == 0.0) {
        e->ignore();
        return;
    }
    e->accept();
    // The delta is in screen pixels and the offset is not: 60 pixels at scale 1.25 are 48, taking
    // an offset of 100 to 52. jumpTo() stops it at the ends.
    jumpTo(offset_ - dx / env_.scale);
}
