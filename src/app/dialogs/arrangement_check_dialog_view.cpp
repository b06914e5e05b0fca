/*
 * Shows the result of the arrangement check: the played form as a scrolling list of painted rows,
 * and below it the findings, which lead to their bars when clicked. showArrangementCheckDialog
 * makes a view that opens the dialog at once and has the model built by the background work;
 * checked() then fills the card from that model. A click on a finding stores its bars and closes
 * the dialog, and closing is the one place where the caller's Pending is fulfilled, with an empty
 * list if nothing was chosen. A link opens a second dialog with a picture, scaled to the width at
 * hand.
 */
#include "app/dialogs/arrangement_check_dialog_view.h"

#include "base/assets.h"
#include "base/background_work.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/analysis/arrangement_check_dialog.h"
#include "sheet/engrave/display_list.h"
#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"
#include "widgets/link_text.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"
#include "widgets/tap_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The flow: one painted row per stretch of the played form. A form that loops can have thousands of
// stretches up to the playback order's step limit, so only the rows in sight are made and drawn, and
// the list scrolls (by itself) only when it would not fit beside the findings.
class ArrangementFlowView : public QAbstractScrollArea {
public:
    // The row height turns a scroll position into a row and back, so every row must have it. The
    // widths below are the columns from left to right, and markLeft() adds them up again; a column
    // changed in only one place would shift the marks.
    static constexpr int kRowHeight = 28;
    static constexpr double kNumber = 18.0;
    static constexpr double kReason = 132.0;
    static constexpr double kBar = 190.0;
    static constexpr double kRange = 88.0;

    // musicFont_ may stay empty when no music font is found. The segno and coda are then left out,
    // while their bar numbers are still drawn.
    ArrangementFlowView(std::shared_ptr<const ArrangementDialogModel> model, QvStrings strings, NoteStyle noteStyle,
                        QWidget* parent)
        : QAbstractScrollArea(parent), model_(std::move(model)), strings_(strings)
    {
        setObjectName(QStringLiteral("qvArrangementFlow"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        viewport()->setMouseTracking(true);
        verticalScrollBar()->setSingleStep(kRowHeight);
        musicFont_ = SmuflFont::resolve(musicFontFamily(musicFontFor(noteStyle)));
    }

    // Counted in 64 bits, since the row count times 28 could pass the range of an int in a very
    // long flow.
    long long contentHeight() const { return static_cast<long long>(model_->rowCount()) * kRowHeight; }

    QSize sizeHint() const override
    {
        // The cap of 1 << 20 is 1,048,576 px, about 37,449 rows. It keeps the hint inside an int
        // and below Qt's greatest widget size; longer flows are reached by scrolling.
        return {616, static_cast<int>(std::min<long long>(contentHeight(), 1 << 20))};
    }

    // Its whole height when that fits in less than half the window; a longer flow scrolls.
    QSize minimumSizeHint() const override
    {
        // In a window 800 px high the cap is 360: 12 rows need 336 and show whole, 13 rows need
        // 364 and scroll. Below a window height of 249 the floor of four rows, 112 px, takes over.
        const int cap = window() ? std::max(window()->height() * 45 / 100, 4 * kRowHeight) : 12 * kRowHeight;
        return {0, static_cast<int>(std::min<long long>(contentHeight(), cap))};
    }

    // Where the marks of a row lie, with the bar each names.
    struct MarkBox {
        QRectF box;
        int bar = 0;
    };

    // Lays the marks out from left to right, each as wide as its symbol, a gap of 2 and its bar
    // number, with 8 px between marks. The boxes come in the order of z.flowMarks, which paintRow
    // relies on when it pairs them by index. top may be in viewport or content coordinates; the
    // boxes are in the same ones. MarkBox::bar counts from zero, while the number shown is one
    // higher.
    std::vector<MarkBox> markBoxes(const AblaufZeile& z, double top) const
    {
        std::vector<MarkBox> boxes;
        double x = markLeft();
        for (const FlowMark& m : z.flowMarks) {
            const double w = symbolWidth(m.marke) + 2.0 + numberWidth(m.bar + 1);
            boxes.push_back({QRectF(x, top, w, kRowHeight), m.bar});
            x += w + 8.0;
        }
        return boxes;
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        // The scroll range depends on the viewport's height, so each new size needs a new range.
        updateRange();
    }

    void showEvent(QShowEvent* e) override
    {
        QAbstractScrollArea::showEvent(e);
        updateRange();
    }

    // Nothing is shifted: paintEvent places every row from the scroll bar's value, so a repaint is
    // enough.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const long long offset = verticalScrollBar()->value();
        // With an offset of 40 and a viewport 90 px high, first is 1 and last is 130 / 28 = 4. Row
        // 1 then starts at 28 - 40 = -12, partly above the edge. Without rows last is -1 and the
        // loop does not run.
        const long long first = offset / kRowHeight;
        const long long last = std::min<long long>(static_cast<long long>(model_->rowCount()) - 1,
                                                   (offset + viewport()->height()) / kRowHeight);
        for (long long i = first; i <= last; ++i)
            paintRow(p, model_->flowRow(static_cast<size_t>(i)), static_cast<double>(i * kRowHeight - offset));
    }

    bool viewportEvent(QEvent* e) override
    {
        // The rows are painted, not widgets, so one tooltip event serves them all and the mark is
        // found from the position. Away from a mark the tooltip is taken down, or the last bar's
        // text could stay up.
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            if (const std::optional<int> bar = markAt(help->pos()))
                QToolTip::showText(help->globalPos(), strings_.harmonyBar(*bar + 1), viewport());
            else
                QToolTip::hideText();
            return true;
        }
        return QAbstractScrollArea::viewportEvent(e);
    }

private:
    // The left edge of the marks: 18 + 132 + 190 + 10 + 88 + 12 = 450.
    double markLeft() const { return kNumber + kReason + kBar + 10.0 + kRange + 12.0; }

    // The segno and coda are measured in the music font, the other two as words at 10 px. Without
    // a music font a symbol has no width, and the bar number moves up to 2 px from the box's left
    // edge.
    double symbolWidth(Marke m) const
    {
        switch (m) {
        case Marke::segno:
        case Marke::coda: return musicFont_ ? ScaledTextLine{*musicFont_, 13.0}.width(glyph(m)) : 0.0;
        case Marke::fine:
        case Marke::toCoda: break;
        }
        return QFontMetricsF(analysisFont(this, 10)).horizontalAdvance(word(m));
    }

    double numberWidth(int n) const
    {
        return QFontMetricsF(analysisFont(this, 9)).horizontalAdvance(QString::number(n));
    }

    // The two code points are the segno and the coda of the SMuFL standard. Both helpers treat any
    // other value as their second case, so glyph() is for segno and coda only and word() for fine
    // and toCoda only.
    static QString glyph(Marke m) { return QString(QChar(m == Marke::segno ? 0xE047 : 0xE048)); }
    static QString word(Marke m) { return m == Marke::fine ? QStringLiteral("Fine") : QStringLiteral("To Coda"); }

    // Works in content coordinates, with the scroll position added to the point's y. Points left
    // of the marks are turned away before a row is made, and a point in the gap between two marks
    // names none.
    std::optional<int> markAt(QPoint at) const
    {
        const long long y = verticalScrollBar()->value() + at.y();
        const long long row = y / kRowHeight;
        if (at.x() < markLeft() || row < 0 || row >= static_cast<long long>(model_->rowCount()))
            return std::nullopt;
        const AblaufZeile z = model_->flowRow(static_cast<size_t>(row));
        for (const MarkBox& b : markBoxes(z, static_cast<double>(row * kRowHeight))) {
            if (b.box.contains(QPointF(at.x(), static_cast<double>(y))))
                return b.bar;
        }
        return std::nullopt;
    }

    void updateRange()
    {
        // 20 rows are 560 px; in a viewport of 360 the range is 0 to 200, which puts the last row
        // at the lower edge. A flow that fits gets the range 0, and a range too large for the
        // scroll bar's int is cut to INT_MAX.
        const long long range = std::max<long long>(0, contentHeight() - viewport()->height());
        verticalScrollBar()->setRange(0, static_cast<int>(std::min<long long>(range, INT_MAX)));
        verticalScrollBar()->setPageStep(viewport()->height());
    }

    // Draws one row at top, which is negative for a row partly scrolled out. The order is number,
    // reason, bar with its names, range of bars, then the marks.
    void paintRow(QPainter& p, const AblaufZeile& z, double top)
    {
        p.setFont(analysisFont(this, 11));
        p.setPen(QvColors::textSecondary());
        p.drawText(QRectF(0.0, top, kNumber, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, QString::number(z.rowNumber));
        // The start is dimmed more than the ways back into the song.
        p.setPen(z.rowNumber == 1 ? QvColors::textTertiary() : QvColors::textSecondary());
        const QRectF reason(kNumber, top, kReason - 6.0, kRowHeight);
        p.drawText(reason, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(z.grundText(strings_), Qt::ElideRight, reason.width()));

        // The label's ink is chosen further down from this same ground, so that it suits plain and
        // repeated stretches alike.
        const QColor ground = balkenGrund(QvColors::accent(), QvColors::panelBg(), z.segment.repeated);
        // The bar is 20 px high in a row of 28, which leaves 4 px above and below.
        const QRectF bar(kNumber + kReason, top + (kRowHeight - 20.0) / 2.0, z.barWidth(), 20.0);
        p.setPen(Qt::NoPen);
        p.setBrush(ground);
        p.drawRoundedRect(bar, 3, 3);
        if (const QString names = z.labelText(); !names.isEmpty()) {
            p.setFont(analysisFont(this, 10, {.semibold = true}));
            p.setPen(schriftAufBalken(ground));
            p.drawText(bar.adjusted(3, 0, -3, 0), Qt::AlignCenter,
                       QFontMetricsF(p.font()).elidedText(names, Qt::ElideRight, bar.width() - 6.0));
        }

        p.setFont(analysisFont(this, 11));
        p.setPen(QvColors::text());
        p.drawText(QRectF(kNumber + kReason + kBar + 10.0, top, kRange, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                   z.rangeText(strings_));

        const std::vector<MarkBox> boxes = markBoxes(z, top);
        for (size_t k = 0; k < boxes.size(); ++k) {
            const Marke m = z.flowMarks[k].marke;
            const QRectF& box = boxes[k].box;
            double x = box.left();
            // Symbol, word and number stand on one baseline, 14 + 4 = 18 px below the row's top.
            // The music line is placed by its top, so its own baseline is taken off when it is
            // drawn.
            const double baseline = top + kRowHeight / 2.0 + 4.0;
            if (m == Marke::segno || m == Marke::coda) {
                if (musicFont_) {
                    const ScaledTextLine line{*musicFont_, 13.0};
                    line.draw(p, QPointF(x, baseline - line.baseline()), glyph(m), QvColors::text());
                }
            } else {
                p.setFont(analysisFont(this, 10));
                p.setPen(QvColors::text());
                p.drawText(QPointF(x, baseline), word(m));
            }
            // The same steps as in markBoxes: symbol, then 2 px, then number. If they differed,
            // the tooltip would answer beside what is painted.
            x += symbolWidth(m) + 2.0;
            p.setFont(analysisFont(this, 9));
            p.setPen(QvColors::textSecondary());
            p.drawText(QPointF(x, baseline), QString::number(z.flowMarks[k].bar + 1));
        }
    }

    // Shared and const: the model is built by the background work and only read here, and the view
    // keeps it alive after checked() has returned.
    std::shared_ptr<const ArrangementDialogModel> model_;
    QvStrings strings_;
    std::optional<QFont> musicFont_;
};

// The findings, one painted row each: a dot in the colour of its weight, the bar, the explanation
// wrapped. A finding that names bars takes the click and goes there.
class ArrangementFindingsView : public QWidget {
public:
    // The text begins at 16 + 74 = 90; textWidth() takes both columns off the width.
    static constexpr double kDot = 16.0;
    static constexpr double kBarColumn = 74.0;

    ArrangementFindingsView(std::vector<BefundZeile> rows, QvStrings strings, std::function<void(std::vector<int>)> goTo,
                            QWidget* parent)
        : QWidget(parent), rows_(std::move(rows)), strings_(strings), goTo_(std::move(goTo))
    {
        setObjectName(QStringLiteral("qvArrangementFindings"));
        setMouseTracking(true);
        // The height follows from how the texts wrap, so the layout must be told to ask
        // heightForWidth() for it.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    const std::vector<BefundZeile>& rows() const { return rows_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        double h = 0.0;
        for (const BefundZeile& r : rows_)
            h += rowHeight(r, width);
        // Rounded up, so that a fraction of a pixel does not cut the last row.
        return static_cast<int>(std::ceil(h));
    }
    QSize sizeHint() const override { return {616, heightForWidth(616)}; }

    // The row under the point, or -1.
    int rowAt(double y) const
    {
        double top = 0.0;
        for (size_t i = 0; i < rows_.size(); ++i) {
            const double h = rowHeight(rows_[i], width());
            if (y >= top && y < top + h)
                return static_cast<int>(i);
            top += h;
        }
        return -1;
    }

    // Runs the click on a row as the pointer would.
    void clickRow(int row)
    {
        // rowAt() gives -1 for a click below the last row, and that ends here. A finding without
        // bars takes the click and does nothing.
        if (row < 0 || row >= static_cast<int>(rows_.size()))
            return;
        const std::vector<int> bars = rows_[static_cast<size_t>(row)].targetBars();
        if (!bars.empty() && goTo_)
            goTo_(bars);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        double top = 0.0;
        for (size_t i = 0; i < rows_.size(); ++i) {
            const BefundZeile& r = rows_[i];
            const double h = rowHeight(r, width());
            // hover_ also holds rows that name no bars, so the tint is decided here and appears
            // only where a click would lead somewhere.
            if (static_cast<int>(i) == hover_ && !r.targetBars().empty()) {
                p.setPen(Qt::NoPen);
                p.setBrush(QvColors::accentLight());
                p.drawRoundedRect(QRectF(0.0, top + 1.0, width(), h - 2.0), 4, 4);
            }
            const QFont f = analysisFont(this, 11);
            // The centre of the text's first line, so the dot stays beside it however many lines
            // follow. With a line height of 14 it lies 4 + 7 = 11 px below the row's top.
            const double firstLine = top + 4.0 + QFontMetricsF(f).height() / 2.0;
            p.setPen(Qt::NoPen);
            p.setBrush(r.fehler() ? QvColors::danger() : QvColors::closeDot());
            p.drawEllipse(QPointF(6.0, firstLine), 3.0, 3.0);
            p.setFont(f);
            p.setPen(QvColors::textSecondary());
            p.drawText(QRectF(kDot, top + 4.0, kBarColumn, QFontMetricsF(f).height()), Qt::AlignLeft | Qt::AlignVCenter,
                       r.barRangeText(strings_));
            p.setPen(QvColors::text());
            p.drawText(QRectF(kDot + kBarColumn, top + 4.0, textWidth(width()), h - 8.0), Qt::TextWordWrap,
                       r.text(strings_));
            top += h;
        }
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const int row = rowAt(e->position().y());
        // The test for -1 must come first, as it guards the index into rows_.
        const bool klickbar = row >= 0 && !rows_[static_cast<size_t>(row)].targetBars().empty();
        setCursor(klickbar ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Repaints only when the pointer enters another row, not at each move.
        if (row != hover_) {
            hover_ = row;
            update();
        }
    }

    void leaveEvent(QEvent*) override
    {
        hover_ = -1;
        update();
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The row under the release counts, whichever row the button went down on.
        if (e->button() == Qt::LeftButton)
            clickRow(rowAt(e->position().y()));
    }

private:
    // At a width of 616 the text gets 616 - 16 - 74 = 526 px. Below 130 it keeps 40, so there is
    // still a width to wrap in.
    static double textWidth(int width) { return std::max(40.0, width - kDot - kBarColumn); }

    // Measures with the font, wrap flag and text width that paintEvent draws with; the two must
    // stay alike, or a text would be cut or leave a gap. The 8 px are 4 above and 4 below, so a
    // text 42 px high makes a row of 50. The 1e6 stands for a height without limit.
    double rowHeight(const BefundZeile& r, int width) const
    {
        const QFontMetricsF fm(analysisFont(this, 11));
        const QRectF text =
            fm.boundingRect(QRectF(0.0, 0.0, textWidth(width), 1e6), Qt::TextWordWrap, r.text(strings_));
        return std::max(fm.height(), text.height()) + 8.0;
    }

    std::vector<BefundZeile> rows_;
    QvStrings strings_;
    std::function<void(std::vector<int>)> goTo_;
    int hover_ = -1;
};

// One opening of the arrangement check.
class ArrangementDialogView : public QObject {
public:
    // The order matters: onClosed is set before AnalysisOpening opens the dialog, so that no
    // closing goes unanswered, and the work starts last, when everything checked() uses is in
    // place.
    ArrangementDialogView(QWidget* window, const AnalysisDialogServices& services, const Song& song,
                          Pending<std::vector<int>> result)
        : window_(window), services_(services), result_(std::move(result))
    {
        const AppSettings& settings = services_.settings.settings();
        strings_ = QvStrings(settings.language);
        noteStyle_ = settings.noteStyle;
        dialog_ = new QvOverlayDialog(
            window, true, {660, 24, [](int windowHeight) { return std::max(windowHeight - 48, 240); }});
        dialog_->setObjectName(QStringLiteral("qvArrangementDialog"));
        // The dialog owns this view, so nobody else has to keep or delete it.
        setParent(dialog_);
        dialog_->column()->addWidget(
            analysisText(strings_.arrangementTitle(), 16, QvColors::text(), dialog_->card(), {.semibold = true}));
        dialog_->column()->addSpacing(6);
        // Answers on every way of closing. goTo_ is filled only by a click on a finding, so any
        // other closing gives an empty list.
        dialog_->onClosed = [this] { fulfil(result_, std::exchange(goTo_, {})); };
        opening_ = new AnalysisOpening(dialog_, services_.scheduler, strings_.analysisBusy());
        // The answer may come after the dialog was closed or destroyed. It is then dropped: the
        // QPointer tells whether the view still exists, and isOpen() whether the card is still
        // wanted.
        const QPointer<ArrangementDialogView> self(this);
        services_.work.run<std::shared_ptr<const ArrangementDialogModel>>(
            [song] { return std::make_shared<const ArrangementDialogModel>(song); },
            [self](std::shared_ptr<const ArrangementDialogModel> model) {
                if (self && self->dialog_->isOpen())
                    self->checked(std::move(model));
            });
    }

private:
    // Builds the whole content in a body of its own and puts it into the card only at the end,
    // when ready() shows it.
    void checked(std::shared_ptr<const ArrangementDialogModel> model)
    {
        QVBoxLayout* col = nullptr;
        QWidget* body = analysisBody(dialog_->card(), col);
        const QvStrings& s = strings_;
        QLabel* summary = analysisText(model->kopfSatz(s), 13, QvColors::text(), body);
        summary->setObjectName(QStringLiteral("qvArrangementSummary"));
        col->addWidget(summary);
        col->addSpacing(14);
        col->addWidget(analysisText(s.arrangementFlowLabel(), 13, QvColors::text(), body, {.semibold = true}));
        col->addSpacing(2);
        col->addWidget(analysisText(model->flowHint(s), 11, QvColors::textSecondary(), body));
        col->addSpacing(8);
        if (model->rowCount() == 0)
            col->addWidget(analysisText(s.arrangementFlowEmpty(), 12, QvColors::textSecondary(), body));
        else
            col->addWidget(new ArrangementFlowView(model, s, noteStyle_, body));
        const std::vector<BefundZeile> findings = model->findingRows();
        if (!findings.empty()) {
            col->addSpacing(14);
            col->addWidget(analysisText(s.arrangementIssuesLabel(), 13, QvColors::text(), body, {.semibold = true}));
            col->addSpacing(4);
            auto* scroll = new AnalysisScroll(66, body);
            scroll->setObjectName(QStringLiteral("qvArrangementFindingsScroll"));
            scroll->setWidget(new ArrangementFindingsView(
                findings, s,
                [this](std::vector<int> bars) {
                    // Must come before close(), since onClosed reads goTo_ when the dialog closes.
                    goTo_ = std::move(bars);
                    dialog_->close();
                },
                scroll));
            // The list lies on the card, not on a background of its own.
            scroll->widget()->setAutoFillBackground(false);
            // The findings take the spare height; without findings the stretch below does. Either
            // way the row with the link and the button stays at the bottom.
            col->addWidget(scroll, 1);
        } else {
            col->addStretch(1);
        }
        col->addSpacing(16);
        auto* row = new QHBoxLayout;
        const QPointer<QWidget> window = window_;
        const AppLanguage language = s.language;
        // Opens the picture over the window and leaves this dialog open. The window and the
        // language are copied into the callback, which therefore does not reach back into the
        // view.
        auto* link = new QvLinkText(s.arrangementExamplesLink(), [window, language] {
            if (window)
                showSprungzieleBild(window, language);
        }, body);
        link->setObjectName(QStringLiteral("qvArrangementExamples"));
        row->addWidget(link, 0, Qt::AlignVCenter);
        row->addStretch(1);
        auto* close = new QvDialogButton(s.reverbClose(), [this] { dialog_->close(); }, true, body);
        row->addWidget(close);
        col->addLayout(row);
        // The body must be in the card before ready() shows it. The keyboard starts on the close
        // button.
        dialog_->column()->addWidget(body, 1);
        opening_->ready(close);
    }

    QPointer<QWidget> window_;
    AnalysisDialogServices services_;
    Pending<std::vector<int>> result_;
    QvStrings strings_;
    NoteStyle noteStyle_ = NoteStyle::sebastian;
    QvOverlayDialog* dialog_ = nullptr;
    AnalysisOpening* opening_ = nullptr;
    std::vector<int> goTo_;
};

// The close button of the picture: a cross in a fixed dark ink, which stays visible on the paper
// colour of every scheme.
class SprungzieleClose : public QvTapArea {
public:
    // The parent must not be null: it is the card, and its resize events are watched to keep the
    // button in place.
    SprungzieleClose(const QString& tooltip, std::function<void()> onTap, QWidget* parent)
        : QvTapArea(std::move(onTap), parent)
    {
        setToolTip(tooltip);
        setFixedSize(28, 28);
        parent->installEventFilter(this);
    }

protected:
    // Stays in the card's top right corner whatever the card's size.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == parentWidget() && e->type() == QEvent::Resize) {
            // In a card 900 px wide the button's left edge lies at 900 - 28 - 18 = 854. raise()
            // keeps it above the picture, which fills the same corner. The event is only observed
            // and goes on as usual.
            move(parentWidget()->width() - width() - 18, 16);
            raise();
        }
        return QvTapArea::eventFilter(watched, e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = QColor::fromRgba(0xFF1B2330);
        if (hovered()) {
            QColor bg = ink;
            bg.setAlphaF(0.08f);
            p.setPen(Qt::NoPen);
            p.setBrush(bg);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        // An inset of 9 px on each side of the 28 leaves a cross of 10 by 10.
        const QRectF c = QRectF(rect()).adjusted(9, 9, -9, -9);
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.topRight(), c.bottomLeft());
    }
};

// The picture scaled to the width it is given, at most its own and 940 px.
class SprungzieleBild : public QWidget {
public:
    SprungzieleBild(QPixmap pixmap, QWidget* parent) : QWidget(parent), pixmap_(std::move(pixmap))
    {
        setObjectName(QStringLiteral("qvJumpExamplesPicture"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasPicture() const { return !pixmap_.isNull(); }
    // Takes the smallest of three widths. A picture 1200 px wide is shown at 700 in a width of 700
    // and at 940 in a width of 1000, while one of 600 is not enlarged. The picture's size is taken
    // in device-independent pixels, so its pixel ratio is allowed for.
    double shownWidth(int width) const
    {
        if (pixmap_.isNull())
            return 0.0;
        return std::min({static_cast<double>(width), 940.0, pixmap_.deviceIndependentSize().width()});
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (pixmap_.isNull())
            return 0;
        const QSizeF own = pixmap_.deviceIndependentSize();
        // Keeps the picture's proportions: 1200 by 900 shown 700 wide is 525 high. The null test
        // above also keeps the division from meeting a width of 0.
        return static_cast<int>(std::ceil(shownWidth(width) * own.height() / own.width()));
    }
    QSize sizeHint() const override { return {940, heightForWidth(940)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The paper is painted even without a picture, and it shows at both sides where the widget
        // is wider than the picture, which is centred.
        p.fillRect(rect(), QvColors::sheet());
        if (pixmap_.isNull())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double w = shownWidth(width());
        const double h = heightForWidth(width());
        p.drawPixmap(QRectF((width() - w) / 2.0, 0.0, w, h), pixmap_, pixmap_.rect());
    }

private:
    QPixmap pixmap_;
};

// Loads the picture with texts in the given language, or the German one if that cannot be loaded.
// If neither can, the result is a null pixmap, which SprungzieleBild takes as a height of 0.
QPixmap sprungzieleBild(AppLanguage language)
{
    const auto load = [](AppLanguage lang) {
        QPixmap pixmap;
        const QString path = assetFilePath(QStringLiteral("images/help/sprungziele-") + valueName(lang) +
                                           QStringLiteral(".png"));
        if (!path.isEmpty())
            pixmap.load(path);
        return pixmap;
    };
    QPixmap pixmap = load(language);
    // For German itself a second try would only repeat the first.
    if (pixmap.isNull() && language != AppLanguage::de)
        pixmap = load(AppLanguage::de);
    return pixmap;
}

} // namespace

Pending<std::vector<int>> showArrangementCheckDialog(QWidget* window, const AnalysisDialogServices& services,
                                                     const Song& song)
{
    Pending<std::vector<int>> result;
    if (!window) {
        // Without a window the answer is complete before it is returned, so the caller can wait on
        // it as usual.
        result.complete({});
        return result;
    }
    // Not kept here: the view makes itself a child of its dialog. It holds a copy of result, and
    // completing that copy answers the one returned.
    new ArrangementDialogView(window, services, song, result);
    return result;
}

Pending<Done> showSprungzieleBild(QWidget* window, AppLanguage language)
{
    const QvStrings s(language);
    auto* d = new QvOverlayDialog(window, true,
                                  {940 + 24, 24, [](int windowHeight) { return std::max(windowHeight - 48, 200); }});
    d->setObjectName(QStringLiteral("qvJumpExamples"));
    d->column()->setContentsMargins(12, 12, 12, 12);
    auto* scroll = new AnalysisScroll(200, d->card());
    scroll->setObjectName(QStringLiteral("qvJumpExamplesScroll"));
    // The viewport takes the same paper colour as the picture's widget, so no edge shows where the
    // picture ends before the scroll area does.
    QPalette pal = scroll->viewport()->palette();
    pal.setColor(QPalette::Window, QvColors::sheet());
    scroll->viewport()->setPalette(pal);
    scroll->viewport()->setAutoFillBackground(true);
    scroll->setWidget(new SprungzieleBild(sprungzieleBild(language), scroll));
    d->column()->addWidget(scroll, 1);
    auto* close = new SprungzieleClose(s.reverbClose(), [d] { d->close(); }, d->card());
    Pending<Done> closed;
    d->onClosed = [closed] { fulfil(closed); };
    d->open();
    // The first placing, once the dialog is open; the button's event filter follows later changes
    // of size. The 18 and 16 must match the numbers there, or the button would jump at the first
    // resize.
    close->move(d->card()->width() - close->width() - 18, 16);
    close->raise();
    return closed;
}
