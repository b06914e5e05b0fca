/*
 * Runs the harmony analysis of a song and lets the user pick a key and chords before anything is
 * applied. The song is analysed off the interface thread; the result goes into a
 * HarmonyDialogState, which the painted rows read afresh at each paint and change on clicks and
 * keys. Each change signal leads to one refresh, which repaints the rows, updates texts and sizes
 * and sends out a pending request for new suggestions. The caller gets a changed song on Apply,
 * and nothing on any other way of closing.
 */
#include "app/dialogs/harmony_analysis_dialog_view.h"

#include "audio/audio_engine_port.h"
#include "audio/bar_preview.h"
#include "base/background_work.h"
#include "base/text_metrics.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/analysis/harmony_analysis_dialog.h"
#include "shell/help/help_mode.h"
#include "theme/qv_colors.h"
#include "widgets/overlay_dialog.h"
#include "widgets/shown_texts.h"
#include "widgets/small_controls.h"
#include "widgets/tap_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One key candidate: radio, name, the bar of its correlation and, for the first, how sure it is.
class HarmonyKeyRowView : public QWidget, public QvShowsTexts {
public:
    HarmonyKeyRowView(HarmonyDialogState& state, int index, QWidget* parent)
        : QWidget(parent), state_(state), index_(index)
    {
        setObjectName(QStringLiteral("qvHarmonyKey"));
        setCursor(Qt::PointingHandCursor);
        // A radio row: Tab reaches it, Space or Enter chooses its key.
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(26);
    }

    std::vector<QvShownText> shownTexts() const override
    {
        // Font and room must follow paintEvent: the name is elided there at the column's 90 px
        // less 6, which is the 84 px given here.
        const HarmonyKeyRow row = state_.tonartZeile(index_);
        std::vector<QvShownText> out{{row.name, analysisFont(this, 13, {.semibold = row.chosen}), kNameColumn - 6.0}};
        if (!row.confidence.isEmpty())
            out.push_back({row.confidence, analysisFont(this, 11), confidenceColumn(row)});
        return out;
    }

    // The right-aligned column of the confidence word: 92 wide, wider for a longer word ("abbastanza
    // sicuro"), which the bar then leaves room for.
    double confidenceColumn(const HarmonyKeyRow& row) const
    {
        // Rounded up so the word is not cut by a fraction of a pixel: a word of 110.3 px gets 111,
        // one of 60 px keeps the 92.
        return std::max(kConfidenceColumn,
                        std::ceil(QFontMetricsF(analysisFont(this, 11)).horizontalAdvance(row.confidence)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The row is fetched again at each paint, so a plain update is enough after the state has
        // changed.
        const HarmonyKeyRow row = state_.tonartZeile(index_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double cy = height() / 2.0;
        const QRectF radio(0.0, cy - 6.0, 12.0, 12.0);
        if (row.chosen) {
            p.setPen(QPen(QvColors::accent(), 2.0));
            p.setBrush(Qt::NoBrush);
            // A pen is centred on its outline, so the ring is drawn in by half the pen's width, 1
            // px here and 0.5 px in the other case, to stay inside the 12 px box.
            p.drawEllipse(radio.adjusted(1, 1, -1, -1));
            p.setPen(Qt::NoPen);
            p.setBrush(QvColors::accent());
            p.drawEllipse(radio.center(), 2.5, 2.5);
        } else {
            p.setPen(QPen(QvColors::textTertiary(), 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(radio.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        p.setFont(analysisFont(this, 13, {.semibold = row.chosen}));
        p.setPen(row.chosen ? QvColors::accent() : QvColors::text());
        const QRectF nameBox(20.0, 0.0, kNameColumn, height());
        p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(row.name, Qt::ElideRight, nameBox.width() - 6.0));
        const double barLeft = nameBox.right() + 4.0;
        const double confidence = confidenceColumn(row);
        // The bar takes what name and confidence leave over. In a row 400 px wide with a 92 px
        // confidence column it runs from 114 to 300, and a fill of 0.5 colours 93 of those 186 px.
        const double barRight = width() - confidence - 8.0;
        // In a row too narrow for both columns the bar is left out, as its width would be zero or
        // negative.
        if (barRight > barLeft) {
            const QRectF track(barLeft, cy - 3.0, barRight - barLeft, 6.0);
            p.setPen(Qt::NoPen);
            p.setBrush(QvColors::border());
            p.drawRoundedRect(track, 3, 3);
            p.setBrush(row.chosen ? QvColors::accent() : QvColors::textTertiary());
            p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * row.fill, track.height()), 3, 3);
        }
        if (!row.confidence.isEmpty()) {
            p.setFont(analysisFont(this, 11));
            p.setPen(QvColors::textSecondary());
            p.drawText(QRectF(width() - confidence, 0.0, confidence, height()), Qt::AlignRight | Qt::AlignVCenter,
                       row.confidence);
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The choice is made on release and inside the row, so a press can be called off by moving
        // away.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            state_.waehleTonart(index_);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // Keys that do not press the control go to the base class, which passes them on so that
        // the dialog can still act on them.
        if (!pressFocusedControl(e, [this] { state_.waehleTonart(index_); }))
            QWidget::keyPressEvent(e);
    }

private:
    static constexpr double kNameColumn = 90.0;
    static constexpr double kConfidenceColumn = 92.0;

    HarmonyDialogState& state_;
    int index_;
};

// The "?" of a switch that unfolds its explanation, in the accent while hovered or unfolded: a 14 px
// sign that takes clicks 3 px around it.
class HarmonyExplainButton : public QvTapArea {
public:
    static constexpr int kMargin = 3;

    // The unfolded state is asked for at each paint instead of being stored, so the sign cannot
    // fall out of step with the dialog state; its owner has to repaint it after a change.
    HarmonyExplainButton(std::function<bool()> unfolded, std::function<void()> onTap, QWidget* parent)
        : QvTapArea(std::move(onTap), parent), unfolded_(std::move(unfolded))
    {
        setObjectName(QStringLiteral("qvHarmonyExplain"));
        // 14 px of sign and 3 px of margin on each side make 20 px; paintEvent takes the margin
        // off again before drawing.
        setFixedSize(14 + 2 * kMargin, 14 + 2 * kMargin);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCircleSign(p, QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin), QStringLiteral("?"),
                        {.active = hovered() || unfolded_(), .bold = false});
    }

private:
    std::function<bool()> unfolded_;
};

// A switch of the chord section: its checkbox, its label and the button that unfolds its explanation.
// Tab reaches the switch and then its button; Space or Enter toggles the one that has the keyboard.
class HarmonySwitchRowView : public QWidget {
public:
    // The row holds its key and not a copy of the switch. The button is a child widget with
    // callbacks of its own, so unfolding the explanation and toggling the switch stay separate
    // actions.
    HarmonySwitchRowView(HarmonyDialogState& state, QString key, QWidget* parent)
        : QWidget(parent), state_(state), key_(std::move(key)),
          explain_(new HarmonyExplainButton([this] { return current().open; }, [this] { state_.toggleHint(key_); },
                                            this))
    {
        setObjectName(QStringLiteral("qvHarmonySwitch"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Without tracking, moves arrive just while a button is held, and the hover colour would
        // not appear.
        setMouseTracking(true);
        setFixedHeight(26);
    }

    HarmonySwitch current() const
    {
        // Looks the switch up by key on each call, so label, value and open flag are those of the
        // state right now. A key that is not found gives a default-made switch instead of failing.
        for (const HarmonySwitch& s : state_.switches()) {
            if (s.key == key_)
                return s;
        }
        return {};
    }

    // Shows the switch and its button as the state now has them.
    void refresh()
    {
        // The button is a widget of its own and draws the open flag, so it is asked to repaint as
        // well.
        update();
        explain_->update();
    }

protected:
    // Puts the sign 8 px behind the label, whose text starts at 30. For a label of 100 px that is
    // 138, less the 3 px margin, so x is 135; y is 13 - 7 - 3 = 3, which centres the 20 px button
    // in the 26 px row. The font must be the one paintEvent uses for the label.
    void resizeEvent(QResizeEvent*) override
    {
        const double labelWidth = QFontMetricsF(analysisFont(this, 12)).horizontalAdvance(current().label);
        explain_->move(int(std::lround(30.0 + labelWidth + 8.0)) - HarmonyExplainButton::kMargin,
                       height() / 2 - 7 - HarmonyExplainButton::kMargin);
    }

    void paintEvent(QPaintEvent*) override
    {
        const HarmonySwitch s = current();
        // Set while painting, so the tip follows the hint the state gives at that moment.
        setToolTip(s.hint);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixels put the 1 px outline on whole pixels: in a row 26 px high the box runs
        // from 2.5 to 23.5.
        const QRectF box(0.5, height() / 2.0 - 11.0 + 0.5, 21.0, 21.0);
        if (s.value) {
            p.setPen(Qt::NoPen);
            p.setBrush(QvColors::accent());
            p.drawRoundedRect(box, 4, 4);
            p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF{QPointF(box.left() + 5.5, box.center().y()),
                                     QPointF(box.left() + 9.0, box.bottom() - 6.0),
                                     QPointF(box.right() - 5.0, box.top() + 6.0)});
        } else {
            p.setPen(QPen(hovered_ ? QvColors::accent() : QvColors::borderMid(), 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 4, 4);
        }
        p.setFont(analysisFont(this, 12));
        p.setPen(QvColors::text());
        p.drawText(QRectF(30.0, 0.0, width() - 30.0, height()), Qt::AlignLeft | Qt::AlignVCenter, s.label);
    }

    void mouseMoveEvent(QMouseEvent*) override
    {
        // Only the first move after entering changes the look; further moves need no repaint.
        if (!hovered_) {
            hovered_ = true;
            update();
        }
    }

    void leaveEvent(QEvent*) override
    {
        hovered_ = false;
        update();
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            state_.toggleSwitch(key_);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // The row acts when it has the keyboard itself; other keys go on to the base class.
        if (!pressFocusedControl(e, [this] { state_.toggleSwitch(key_); }))
            QWidget::keyPressEvent(e);
    }

private:
    HarmonyDialogState& state_;
    QString key_;
    HarmonyExplainButton* explain_;
    bool hovered_ = false;
};

// The listed bars, one row each, painted: a long song has hundreds, and only the rows in sight are
// drawn.
class HarmonyBarListView : public QWidget, public QvShowsTexts {
public:
    static constexpr int kRowHeight = 30;

    // The list of bars is taken once. From here on a row is an index into bars_, not a bar number,
    // and has to be translated before the state is asked about it.
    HarmonyBarListView(HarmonyDialogState& state, QWidget* parent)
        : QWidget(parent), state_(state), bars_(state.zeilenIndizes())
    {
        setMouseTracking(true);
        setObjectName(QStringLiteral("qvHarmonyBars"));
    }

    // The measures feed sizeHint and the painting alike, so both the layout and the picture are
    // told. Until the first call the default measures apply.
    void setMeasures(const HarmonyMeasures& m)
    {
        measures_ = m;
        updateGeometry();
        update();
    }

    // Dimming marks suggestions that are about to be replaced: they are drawn faint and take no
    // clicks, while preview and remove keep working.
    void setDimmed(bool dimmed)
    {
        if (dimmed_ == dimmed)
            return;
        dimmed_ = dimmed;
        update();
    }
    bool dimmed() const { return dimmed_; }

    const std::vector<int>& bars() const { return bars_; }
    // The width at which no column has to shrink. With label 60, chord 90, three buttons of 70 and
    // a hint column of 100 it is 60 + 90 + 3 * 76 + 100 = 478.
    double neededWidth() const
    {
        return measures_.labelColumnWidth + measures_.chordWidth + measures_.columnCount * (measures_.buttonWidth + 6.0)
               + measures_.hintWidth;
    }

    QSize sizeHint() const override
    {
        // The widget is as tall as all its rows, 6000 px for 200 bars, and relies on the scroll
        // area around it to show a part.
        return {static_cast<int>(std::ceil(neededWidth())), static_cast<int>(bars_.size()) * kRowHeight};
    }
    // Any width is accepted, since columnCount narrows the buttons; the height is not given up, or
    // rows would be cut off.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    enum class HitArea { nichts, listen, remove, suggestionCell, hinweis };
    // Row -1 means outside the list. Painting compares whole hits with the hovered one, so row,
    // area and cell must all agree before a part is highlighted.
    struct Hit {
        int row = -1;
        HitArea hitArea = HitArea::nichts;
        int suggestionCell = -1;
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    // Where the parts of a row lie for the width at hand.
    struct Columns {
        double knopf = 0.0;
        double cellsLeft = 0.0;  // left edge of the first cell
        double hinweis = 0.0; // left edge of the note column
    };

    // Works out the x positions of a row, not a number of columns. If the buttons do not fit they
    // share the room: at width 400 with label 60, chord 90, hint 100 and three buttons of 70, the
    // room is 150, so each gets 150 / 3 - 6 = 44 and the note starts at 300. Below 36 px they
    // shrink no further, and the columns then run past the right edge.
    Columns columnCount() const
    {
        Columns s;
        s.knopf = measures_.buttonWidth;
        const double room = width() - measures_.labelColumnWidth - measures_.chordWidth - measures_.hintWidth;
        if (room < measures_.columnCount * (s.knopf + 6.0))
            s.knopf = std::max(36.0, room / measures_.columnCount - 6.0);
        s.cellsLeft = measures_.labelColumnWidth + measures_.chordWidth;
        s.hinweis = s.cellsLeft + measures_.columnCount * (s.knopf + 6.0);
        return s;
    }

    QRectF listenBox(int row) const
    {
        // Sits at the right end of the label column; 7 px above and 16 px of height centre it in
        // the 30 px row.
        return {measures_.labelColumnWidth - kListenButtonSize - kListenButtonMargin, row * kRowHeight + 7.0, kListenButtonSize, 16.0};
    }

    // The room of a row's "Bar {n}": up to the preview button.
    double labelRoom() const
    {
        // The box has the same x in each row, so row 0 stands for them all. Without a preview the
        // label gets the button's place too.
        return state_.hasPreview() ? listenBox(0).left() - kLabelButtonGap : measures_.labelColumnWidth - kListenButtonMargin;
    }

    std::vector<QvShownText> shownTexts() const override
    {
        std::vector<QvShownText> out;
        // The same room as paintEvent gives the note; it is held at zero when the buttons have
        // used up the width.
        const double hintRoom = std::max(0.0, width() - columnCount().hinweis);
        // Goes through all listed bars and not just the rows in sight, so a text too long for its
        // room shows up wherever it is.
        for (const int bar : bars_) {
            const HarmonyBarRow row = state_.taktZeile(bar);
            out.push_back({row.label, analysisFont(this, 12), labelRoom()});
            if (row.chainDiffers)
                out.push_back(
                    {state_.strings().harmonyChainDiffers(), analysisFont(this, 10, {.italic = true}), hintRoom});
        }
        return out;
    }

    // The × follows the chord's text, so its place depends on the name. The text is capped at the
    // chord column less 24 px, the same limit at which paintEvent elides it: in a column of 90 px
    // a longer name counts as 66, and the × box then lies from 70 to 84. A bar without a chord
    // gives an empty box.
    QRectF removeBox(int row, const HarmonyBarRow& data) const
    {
        if (!data.current)
            return {};
        const QFontMetricsF metrics(analysisFont(this, 12, {.semibold = true}));
        const double textWidth = std::min(metrics.horizontalAdvance(*data.current), measures_.chordWidth - 24.0);
        return {measures_.labelColumnWidth + textWidth + 4.0, row * kRowHeight + 7.0, 14.0, 16.0};
    }

    // Used for painting and for hit testing, so what is drawn is what can be clicked; 3 px above
    // and below the 24 px button fill the row.
    QRectF cellBox(int row, int k) const
    {
        const Columns s = columnCount();
        return {s.cellsLeft + k * (s.knopf + 6.0), row * kRowHeight + 3.0, s.knopf, 24.0};
    }

    // Finds the part of a row under a point, trying preview, remove, suggestions and note in that
    // order. The two small signs also answer 2 px around their boxes. A point in a row but on no
    // part keeps the row number with the area nichts.
    Hit hitAt(QPointF at) const
    {
        Hit t;
        // Rounding down matters above the list: y = -5 gives row -1 and is rejected, where a plain
        // cast would give row 0.
        const int row = static_cast<int>(std::floor(at.y() / kRowHeight));
        if (row < 0 || row >= static_cast<int>(bars_.size()))
            return t;
        t.row = row;
        const HarmonyBarRow data = state_.taktZeile(bars_[static_cast<size_t>(row)]);
        if (state_.hasPreview() && listenBox(row).adjusted(-2, -2, 2, 2).contains(at)) {
            t.hitArea = HitArea::listen;
            return t;
        }
        if (data.current && removeBox(row, data).adjusted(-2, -2, 2, 2).contains(at)) {
            t.hitArea = HitArea::remove;
            return t;
        }
        // Held to both the suggestions there are and the columns that are drawn, as in paintEvent,
        // so an undrawn suggestion cannot be hit.
        for (int k = 0; k < static_cast<int>(data.suggestions.size()) && k < measures_.columnCount; ++k) {
            if (cellBox(row, k).contains(at)) {
                t.hitArea = HitArea::suggestionCell;
                t.suggestionCell = k;
                return t;
            }
        }
        if (data.chainDiffers && at.x() >= columnCount().hinweis)
            t.hitArea = HitArea::hinweis;
        return t;
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Turns the exposed area into row numbers: from y 95 to 184 these are rows 3 to 6. For an
        // empty list the last row is -1 and the loop does not run.
        const int first = std::max(0, e->rect().top() / kRowHeight);
        const int last = std::min(static_cast<int>(bars_.size()) - 1, e->rect().bottom() / kRowHeight);
        const QvStrings s = state_.strings();
        const Columns sp = columnCount();
        for (int row = first; row <= last; ++row) {
            const HarmonyBarRow data = state_.taktZeile(bars_[static_cast<size_t>(row)]);
            const double top = row * kRowHeight;
            p.setFont(analysisFont(this, 12));
            p.setPen(QvColors::textSecondary());
            p.drawText(QRectF(0.0, top, labelRoom(), kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, data.label);
            if (state_.hasPreview())
                paintCircleSign(p, listenBox(row), QStringLiteral("▶"),
                                  {.active = hover_ == Hit{row, HitArea::listen, -1}, .bold = false});

            const QRectF chordBox(measures_.labelColumnWidth, top, measures_.chordWidth, kRowHeight);
            if (data.current) {
                p.setFont(analysisFont(this, 12, {.semibold = true}));
                p.setPen(QvColors::text());
                const QString text =
                    QFontMetricsF(p.font()).elidedText(*data.current, Qt::ElideRight, measures_.chordWidth - 24.0);
                p.drawText(chordBox, Qt::AlignLeft | Qt::AlignVCenter, text);
                const QRectF remove = removeBox(row, data);
                p.setFont(analysisFont(this, 13));
                p.setPen(hover_ == Hit{row, HitArea::remove, -1} ? QvColors::accent() : QvColors::textTertiary());
                p.drawText(remove, Qt::AlignCenter, QStringLiteral("×"));
            } else if (data.showsEmpty) {
                p.setFont(analysisFont(this, 12, {.italic = true}));
                p.setPen(QvColors::textTertiary());
                p.drawText(chordBox, Qt::AlignLeft | Qt::AlignVCenter, s.harmonyBarEmpty());
            }

            // The faint drawing covers the suggestions or the text that stands in for them;
            // opacity goes back to full afterwards, so the note and the next row's label are not
            // dimmed.
            p.setOpacity(dimmed_ ? 0.45 : 1.0);
            if (data.suggestions.empty()) {
                p.setFont(analysisFont(this, 11, {.italic = true}));
                p.setPen(QvColors::textTertiary());
                p.drawText(QRectF(sp.cellsLeft, top, sp.hinweis - sp.cellsLeft - 6.0, kRowHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, s.harmonyNoFit());
            }
            for (int k = 0; k < static_cast<int>(data.suggestions.size()) && k < measures_.columnCount; ++k) {
                const ChordGuess& g = data.suggestions[static_cast<size_t>(k)];
                // The score is a share of one, shown as a whole percentage: 0.873 becomes 87 %.
                const QString percent = QString::number(std::lround(g.score * 100.0)) + QStringLiteral(" %");
                paintKnopf(p, cellBox(row, k), g.chord, percent,
                           {.selected = data.current && *data.current == g.chord,
                            .hovered = !dimmed_ && hover_ == Hit{row, HitArea::suggestionCell, k}});
            }
            p.setOpacity(1.0);
            if (data.chainDiffers) {
                p.setFont(analysisFont(this, 10, {.italic = true}));
                p.setPen(QvColors::textSecondary());
                const double w = std::max(0.0, width() - sp.hinweis);
                p.drawText(QRectF(sp.hinweis, top, w, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(p.font()).elidedText(s.harmonyChainDiffers(), Qt::ElideRight, w));
            }
        }
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const Hit t = hitAt(e->position());
        // The note has a tip but no action, and dimmed suggestions take no clicks, so neither
        // shows the hand.
        const bool klickbar = t.hitArea == HitArea::listen || t.hitArea == HitArea::remove || (t.hitArea == HitArea::suggestionCell && !dimmed_);
        setCursor(klickbar ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Most moves stay within one part, and nothing is repainted for them. Otherwise just the
        // row left and the row entered are redrawn, not the whole list.
        if (t == hover_)
            return;
        const Hit before = hover_;
        hover_ = t;
        repaintRow(before.row);
        repaintRow(t.row);
    }

    void leaveEvent(QEvent*) override
    {
        // The row is kept before the hover is cleared, as it is the one that has to lose its
        // highlight.
        const int row = hover_.row;
        hover_ = {};
        repaintRow(row);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // The hit is worked out anew from the release point and does not rely on the last hover.
        const Hit t = hitAt(e->position());
        if (t.row < 0)
            return;
        const int bar = bars_[static_cast<size_t>(t.row)];
        switch (t.hitArea) {
        case HitArea::listen: state_.playBar(bar); return;
        case HitArea::remove: state_.leereAkkord(bar); return;
        case HitArea::suggestionCell:
            if (!dimmed_) {
                // The cell number was found in the suggestions of taktZeile, so it is checked
                // against the length of the list read here before it is used as an index.
                const std::vector<ChordGuess> list = state_.sortiert(bar);
                if (t.suggestionCell < static_cast<int>(list.size()))
                    state_.chooseProposal(bar, list[static_cast<size_t>(t.suggestionCell)].chord);
            }
            return;
        case HitArea::hinweis:
        case HitArea::nichts: return;
        }
    }

    bool event(QEvent* e) override
    {
        // The parts of a row are painted and are not widgets, so one handler picks the tip by
        // position. An area without a tip hides the one still showing, and returning true keeps
        // QWidget from handling the event again.
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const QvStrings s = state_.strings();
            QString tip;
            switch (hitAt(help->pos()).hitArea) {
            case HitArea::listen: tip = s.harmonyPreviewTip(); break;
            case HitArea::remove: tip = s.harmonyClearTip(); break;
            case HitArea::hinweis: tip = s.harmonyChainDiffersTip(); break;
            case HitArea::suggestionCell:
            case HitArea::nichts: break;
            }
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(e);
    }

private:
    void repaintRow(int row)
    {
        // A hover outside the list has row -1 and needs no repaint.
        if (row >= 0)
            update(0, row * kRowHeight, width(), kRowHeight);
    }

    HarmonyDialogState& state_;
    std::vector<int> bars_;
    HarmonyMeasures measures_;
    // The part under the pointer, as last reported by mouseMoveEvent; it decides the highlights in
    // paintEvent and not what a click does.
    Hit hover_;
    bool dimmed_ = false;
};

// One opening of the dialog: the analysis on its way, then the state and the widgets that show it.
class HarmonyDialogView : public QObject {
public:
    // Opens the card at once and starts the analysis beside it; the body is built later in
    // analysisArrived. The song and the services are copied into the view, since it lives on after
    // the call that made it has returned.
    HarmonyDialogView(QWidget* window, const AnalysisDialogServices& services, AudioEnginePort* engine,
                      const Song& song, Pending<std::optional<Song>> result)
        : services_(services), engine_(engine), song_(song), result_(std::move(result))
    {
        strings_ = QvStrings(services_.settings.settings().language);
        // The card may use the window's height less 48 px but is not limited below 240: a window
        // of 800 allows 752, one of 250 still allows 240.
        dialog_ = new QvOverlayDialog(
            window, true, {600, 24, [](int windowHeight) { return std::max(windowHeight - 48, 240); }});
        dialog_->setObjectName(QStringLiteral("qvHarmonyDialog"));
        // The dialog owns this object from here on, so the two end together and nobody has to
        // delete the view.
        setParent(dialog_);
        // A window on its way out hides before it lets go of the engine: what the preview holds is
        // released while the engine is still there.
        if (QWidget* top = dialog_->window())
            top->installEventFilter(this);
        QWidget* card = dialog_->card();
        auto* title = new QHBoxLayout;
        title->setSpacing(8);
        title->addWidget(analysisText(strings_.harmonyTitle(), 16, QvColors::text(), card, {.semibold = true}), 1);
        title->addWidget(new QvHelpButton(strings_.harmonyHelpTip(),
                                          [this] { openHelp(QStringLiteral("dialog.harmony")); }, card));
        dialog_->column()->addLayout(title);
        dialog_->column()->addSpacing(4);
        // The one place where the caller's result is completed. chosen_ is filled by the Apply
        // button alone, so Cancel or any other closing hands back an empty result.
        dialog_->onClosed = [this] { fulfil(result_, std::exchange(chosen_, std::nullopt)); };
        opening_ = new AnalysisOpening(dialog_, services_.scheduler, strings_.analysisBusy());

        const bool sevenths = services_.settings.settings().harmonySevenths;
        // The work can outlast the dialog. The weak pointer turns empty when the view is
        // destroyed, and the isOpen test drops an analysis that arrives after closing but before
        // destruction.
        const QPointer<HarmonyDialogView> self(this);
        // The worker gets its own copy of the song and the sevenths setting as it was at opening,
        // so it touches nothing that belongs to the interface thread.
        services_.work.run<HarmonyOpening>([song, sevenths] { return analyseHarmonyOpening(song, sevenths); },
                                           [self](HarmonyOpening opening) {
                                               if (self && self->dialog_->isOpen())
                                                   self->analysisArrived(std::move(opening));
                                           });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Before the analysis has arrived there is no state and so no preview to stop.
        if (e->type() == QEvent::Hide && watched == dialog_->window() && state_)
            state_->stopPreview();
        return QObject::eventFilter(watched, e);
    }

private:
    void openHelp(const QString& area)
    {
        // Does nothing when the services carry no help callback or when the area has no help
        // target.
        if (!services_.openHelp)
            return;
        if (const std::optional<QString> node = helpTargetFor(area))
            services_.openHelp(*node);
    }

    // Turns the finished analysis into a working dialog, in a fixed order: build reads the state,
    // refresh needs the widgets of build, and ready is given the Cancel button that build creates.
    void analysisArrived(HarmonyOpening opening)
    {
        std::unique_ptr<BarPreview> preview;
        // The engine may be null; the state is then made with a null preview.
        if (engine_)
            preview = std::make_unique<BarPreview>(*engine_, services_.scheduler);
        state_ = std::make_unique<HarmonyDialogState>(song_, std::move(opening), services_.settings, std::move(preview));
        build();
        // Rows never repaint themselves after a click; they change the state, and its signal
        // brings every view up to date through refresh.
        connect(state_.get(), &Observable::changed, this, [this] { refresh(); });
        refresh();
        opening_->ready(cancel_);
    }

    void build()
    {
        QVBoxLayout* col = nullptr;
        QWidget* body = analysisBody(dialog_->card(), col);
        const QvStrings& s = strings_;
        col->addWidget(analysisText(s.harmonyPickHint(), 12, QvColors::textSecondary(), body));
        col->addSpacing(12);

        // Without any key candidate the body is a single sentence, and the key rows, switches and
        // bar list are not made. bars_ then stays null, which is why refresh and followRequest
        // test it.
        if (state_->tonarten().empty()) {
            col->addWidget(analysisText(s.harmonyNoNotes(), 13, QvColors::text(), body));
        } else {
            col->addWidget(analysisText(s.harmonyKeySection(), 13, QvColors::text(), body, {.semibold = true}));
            col->addSpacing(4);
            for (int i = 0; i < static_cast<int>(state_->tonarten().size()); ++i) {
                auto* row = new HarmonyKeyRowView(*state_, i, body);
                keyRows_.push_back(row);
                col->addWidget(row);
            }
            col->addSpacing(6);
            // The sentence about a disagreement takes the place of the listed doubts; the two are
            // not shown together.
            if (const std::optional<QString> disagree = state_->disagreementSentence()) {
                col->addWidget(analysisText(*disagree, 12, QvColors::shortcutHint(), body));
            } else if (!state_->zweifel().empty()) {
                col->addWidget(
                    analysisText(s.harmonyDoubtTitle(), 12, QvColors::shortcutHint(), body, {.semibold = true}));
                for (const KeyDoubt& doubt : state_->zweifel()) {
                    col->addSpacing(3);
                    col->addWidget(analysisText(state_->zweifelText(doubt), 12, QvColors::textSecondary(), body));
                }
            }
            col->addSpacing(14);
            buildChordSection(body, col);
        }
        col->addSpacing(14);
        // Created empty; the refresh that follows build puts in the sentence.
        summary_ = analysisText(QString(), 12, QvColors::text(), body);
        summary_->setObjectName(QStringLiteral("qvHarmonySummary"));
        col->addWidget(summary_);
        col->addSpacing(14);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        cancel_ = new QvDialogButton(s.lyricsFlyoutCancel(), [this] { dialog_->close(); }, false, body);
        buttons->addWidget(cancel_);
        buttons->addWidget(new QvDialogButton(
            s.harmonyApply(),
            [this] {
                // The song has to be stored before closing, because onClosed reads chosen_ and
                // hands it to the caller.
                chosen_ = state_->ergebnisSong();
                dialog_->close();
            },
            true, body));
        col->addLayout(buttons);
        dialog_->column()->addWidget(body, 1);
    }

    void buildChordSection(QWidget* body, QVBoxLayout* col)
    {
        const QvStrings& s = strings_;
        col->addWidget(analysisText(s.harmonyChordSection(), 13, QvColors::text(), body, {.semibold = true}));
        col->addSpacing(4);
        // Returns before the switches, the bar list and the fill button are made, so there is
        // nothing here for refresh to update in that case.
        if (state_->akkorde().empty()) {
            col->addWidget(analysisText(s.harmonyNoChordSuggestions(), 12, QvColors::textSecondary(), body));
            return;
        }
        col->addWidget(analysisText(s.harmonyPercentLegend(), 11, QvColors::textSecondary(), body));
        col->addSpacing(6);
        for (const HarmonySwitch& sw : state_->switches()) {
            auto* row = new HarmonySwitchRowView(*state_, sw.key, body);
            col->addWidget(row);
            // Every explanation is created up front and shown or hidden by refresh according to
            // the switch's open flag. Its indent of 30 px matches the x at which the switch row
            // paints its label.
            QLabel* hint = analysisText(sw.hint, 11, QvColors::textSecondary(), body);
            hint->setContentsMargins(30, 0, 0, 4);
            col->addWidget(hint);
            switches_.push_back({row, hint, sw.key});
        }
        col->addSpacing(8);
        bars_ = new HarmonyBarListView(*state_, body);
        // Three rows of 30 px make the 90 px given to the scroll area.
        auto* scroll = new AnalysisScroll(3 * HarmonyBarListView::kRowHeight, body);
        scroll->setObjectName(QStringLiteral("qvHarmonyBarScroll"));
        scroll->setWidget(bars_);
        // Has to come after setWidget, which turns the background filling on for the widget it is
        // given.
        bars_->setAutoFillBackground(false);
        col->addWidget(scroll, 1);
        if (const std::optional<QString> skipped = state_->skippedSentence()) {
            col->addSpacing(6);
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            QLabel* text = analysisText(*skipped, 11, QvColors::textSecondary(), body);
            // Wrapping is off so that the label keeps to the width of its text and the help button
            // stands right behind it.
            text->setWordWrap(false);
            row->addWidget(text);
            row->addWidget(new QvHelpButton(s.harmonySkippedTip(),
                                            [this] { openHelp(QStringLiteral("dialog.harmony.bars")); }, body));
            row->addStretch(1);
            col->addLayout(row);
        }
        col->addSpacing(10);
        auto* fill = new QvTextButton(s.harmonyFillEmpty(), [this] { state_->fuelleLeere(); }, body);
        fill->setObjectName(QStringLiteral("qvHarmonyFill"));
        col->addWidget(fill, 0, Qt::AlignLeft);
        col->addSpacing(4);
        col->addWidget(analysisText(s.harmonyFillEmptyHint(), 11, QvColors::textSecondary(), body));
    }

    // Brings all widgets in line with the state and is safe to run repeatedly: it sets values and
    // adds no widgets. It runs once after build and then at each change signal.
    void refresh()
    {
        for (QWidget* row : keyRows_)
            row->update();
        const std::vector<HarmonySwitch> now = state_->switches();
        for (const SwitchWidgets& w : switches_) {
            w.row->refresh();
            // Matched by key and not by position; a switch the state no longer lists gets its
            // explanation hidden.
            const auto it = std::find_if(now.begin(), now.end(), [&](const HarmonySwitch& s) { return s.key == w.key; });
            w.hint->setVisible(it != now.end() && it->open);
        }
        if (summary_)
            summary_->setText(state_->wirkungsSatz());
        // The measures are taken once per refresh and serve both the columns of the list and the
        // width of the card, so the two fit each other.
        const HarmonyMeasures masse = state_->masse(metrics_);
        if (bars_) {
            bars_->setMeasures(masse);
            bars_->update();
        }
        followRequest();
        dialog_->setMaxWidth(static_cast<int>(std::lround(masse.dialogWidth)));
    }

    // New suggestions are wanted: they are computed off the interface thread; the suggestions before
    // stay, dimmed once a frame has passed without the new ones.
    void followRequest()
    {
        const std::optional<HarmonySuggestionRequest>& request = state_->pendingRequest();
        // No request is open, so the suggestions shown are current: a dimming still waiting is
        // called off and one already shown is lifted.
        if (!request) {
            dim_.cancel();
            if (bars_)
                bars_->setDimmed(false);
            return;
        }
        // refresh runs for all sorts of changes while one request is open; comparing serials
        // starts its work once. As asked_ begins at 0, a request with serial 0 would not be sent.
        if (request->serial == asked_)
            return;
        asked_ = request->serial;
        const QPointer<HarmonyDialogView> self(this);
        // Waiting one frame keeps a quick answer from making the list flicker. The handle is kept
        // so that the branch above can cancel the wait.
        dim_ = services_.scheduler.after(AnalysisOpening::kFrame, [self] {
            if (self && self->bars_)
                self->bars_->setDimmed(true);
        });
        // Copied out of the request, which is a reference into the state and may have changed by
        // the time the answer arrives.
        const int serial = request->serial;
        // Bars, key and sevenths are captured by value, so the worker reads no live state.
        services_.work.run<HarmonySuggestions>(
            [bars = request->bars, key = request->key, sevenths = request->sevenths] {
                return harmonySuggestionsFor(bars, key, sevenths);
            },
            [self, serial](HarmonySuggestions suggestions) {
                // The serial goes back with the answer, so the state can tell which request it
                // belongs to. The view may be gone by then, hence the test.
                if (self && self->state_)
                    self->state_->takeProposals(serial, std::move(suggestions));
            });
    }

    // A switch's row with its explanation, and the key by which refresh finds the pair's current
    // values.
    struct SwitchWidgets {
        HarmonySwitchRowView* row;
        QLabel* hint;
        QString key;
    };

    AnalysisDialogServices services_;
    AudioEnginePort* engine_;
    // A copy made at opening; both the analysis and the state start from it, and the caller's song
    // is not changed.
    Song song_;
    Pending<std::optional<Song>> result_;
    QvStrings strings_;
    QvOverlayDialog* dialog_ = nullptr;
    AnalysisOpening* opening_ = nullptr;
    // Null until the analysis has arrived, which eventFilter and the answer to a request both
    // allow for.
    std::unique_ptr<HarmonyDialogState> state_;
    std::optional<Song> chosen_;
    QFontTextMetrics metrics_;
    std::vector<QWidget*> keyRows_;
    std::vector<SwitchWidgets> switches_;
    HarmonyBarListView* bars_ = nullptr;
    QLabel* summary_ = nullptr;
    QvDialogButton* cancel_ = nullptr;
    // The delayed dimming of the bar list, held so that it can be cancelled.
    Scheduler::Handle dim_;
    // Serial of the last request handed to the worker, 0 before the first.
    int asked_ = 0;
};

} // namespace

Pending<std::optional<Song>> showHarmonyAnalysisDialog(QWidget* window, const AnalysisDialogServices& services,
                                                       AudioEnginePort* engine, const Song& song)
{
    Pending<std::optional<Song>> result;
    if (!window) {
        // Without a window the result is completed empty before it is returned, just as if the
        // dialog had been cancelled.
        result.complete(std::nullopt);
        return result;
    }
    // The pointer is not kept: the view makes the dialog its parent and completes its copy of
    // result on closing, which completes the one returned here.
    new HarmonyDialogView(window, services, engine, song, result);
    return result;
}
