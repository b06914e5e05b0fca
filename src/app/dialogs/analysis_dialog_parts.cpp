/*
 * Holds the parts that analysis dialogs share: an opening that delays the card until there is
 * something to show, painters for buttons and round signs with the tap areas that use them, a
 * scroll area that reports its content's height, and helpers for text. AnalysisOpening opens the
 * dialog with its card hidden, then either ready() or a short timer reveals the card, whichever
 * comes first. The painters save and restore the painter's state, so they can be called in the
 * middle of other drawing.
 */
#include "app/dialogs/analysis_dialog_parts.h"

#include "app/dialogs/dialog_parts.h"
#include "theme/qv_colors.h"
#include "widgets/overlay_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

// The card is hidden before the dialog opens, so no empty card flashes up. If ready() comes within
// kFrame the busy text is never seen; otherwise the timer shows the card with that text until
// ready() replaces it.
AnalysisOpening::AnalysisOpening(QvOverlayDialog* dialog, Scheduler& scheduler, const QString& busyText)
    : QObject(dialog), dialog_(dialog)
{
    busy_ = analysisText(busyText, 13, QvColors::textSecondary(), dialog->card());
    busy_->setObjectName(QStringLiteral("qvAnalysisBusy"));
    busy_->setVisible(false);
    dialog->column()->addWidget(busy_);
    dialog->card()->setVisible(false);
    dialog->open();
    frame_ = scheduler.after(kFrame, [this] {
        frame_.release();
        if (ready_)
            return;
        busy_->setVisible(true);
        dialog_->card()->setVisible(true);
        dialog_->relayout();
    });
}

// The caller fills the column first, because relayout() has to measure the finished content.
// Hiding the busy text before that frees its room in the layout. A null focus leaves the keyboard
// focus alone.
void AnalysisOpening::ready(QWidget* focus)
{
    frame_.cancel();
    ready_ = true;
    busy_->setVisible(false);
    dialog_->card()->setVisible(true);
    dialog_->relayout();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void paintKnopf(QPainter& p, const QRectF& r, const QString& label, const QString& percent, ButtonLook look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the middle of the one-pixel pen on pixel centres, so the border
    // stays sharp and inside r.
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = Qt::transparent;
    // Selected wins over hovered for the fill; the border is the accent colour in both cases.
    if (look.selected) {
        fill = QvColors::accent();
        fill.setAlphaF(0.18f);
    } else if (look.hovered) {
        fill = QvColors::accentLight();
    }
    p.setBrush(fill);
    p.setPen(QPen(look.selected || look.hovered ? QvColors::accent() : QvColors::borderMid(), 1.0));
    p.drawRoundedRect(box, 4, 4);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    const QRectF inner = r.adjusted(6, 0, -6, 0);
    if (!percent.isEmpty()) {
        p.setPen(QvColors::textSecondary());
        p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, percent);
    }
    p.setPen(QvColors::text());
    const QFontMetricsF fm(f);
    // The percent text keeps its full width and the label is shortened to the rest. With r 120
    // wide and a percent text of 24, the label gets 108 - 24 - 6 = 78. The result can go below
    // zero on a narrow button, hence the clamps below.
    const double room = inner.width() - (percent.isEmpty() ? 0.0 : fm.horizontalAdvance(percent) + 6.0);
    p.drawText(QRectF(inner.left(), inner.top(), std::max(0.0, room), inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(label, Qt::ElideRight, std::max(0.0, room)));
    p.restore();
}

void paintCircleSign(QPainter& p, const QRectF& r, const QString& sign, CircleSignLook look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = look.active ? QvColors::accent() : QvColors::textSecondary();
    p.setPen(QPen(ink, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont f = p.font();
    // The cast rounds down: a sign 16 high gets 9 pixel type (9.92).
    f.setPixelSize(static_cast<int>(r.height() * 0.62));
    f.setWeight(look.bold ? QFont::Bold : QFont::Normal);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, sign);
    p.restore();
}

QvTextButton::QvTextButton(const QString& label, std::function<void()> onTap, QWidget* parent)
    : QvTapArea(std::move(onTap), parent), label_(label)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize QvTextButton::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(11);
    // Measured at the 11 pixels paintKnopf() draws with; the two must change together. Of the 24
    // added, 12 are its side insets and the rest is spare, so the label is not shortened at this
    // size.
    return {static_cast<int>(QFontMetricsF(f).horizontalAdvance(label_)) + 24, 24};
}

void QvTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintKnopf(p, rect(), label_, QString(), {.selected = false, .hovered = hovered()});
}

QvHelpButton::QvHelpButton(const QString& tooltip, std::function<void()> onTap, QWidget* parent)
    : QvTapArea(std::move(onTap), parent)
{
    setToolTip(tooltip);
    setFixedSize(16, 16);
}

void QvHelpButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintCircleSign(p, rect(), QStringLiteral("?"), {.active = hovered(), .bold = true});
}

AnalysisScroll::AnalysisScroll(int leastHeight, QWidget* parent) : QScrollArea(parent), leastHeight_(leastHeight)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

// Gives 0 until a content widget is set. With no frame and a scroll bar 14 wide, a width of 400
// measures the content at 386.
int AnalysisScroll::contentHeight(int width) const
{
    const QWidget* w = widget();
    if (!w)
        return 0;
    // Measured as if the scroll bar took its room: a list whose wrapped lines fit the full width
    // exactly would otherwise get a scroll bar at some early layout pass, wrap once more beside it,
    // and keep it for good.
    const int inner = width - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    return (w->hasHeightForWidth() ? w->heightForWidth(inner) : w->sizeHint().height()) + 2 * frameWidth();
}

int AnalysisScroll::heightForWidth(int width) const
{
    return contentHeight(width);
}

QSize AnalysisScroll::sizeHint() const
{
    const QWidget* w = widget();
    const int width = w ? w->sizeHint().width() : QScrollArea::sizeHint().width();
    // Measured at the present width once that exceeds the content's own hint, since wrapped text
    // needs less height there.
    return {width, contentHeight(std::max(width, this->width()))};
}

QSize AnalysisScroll::minimumSizeHint() const
{
    // Short content asks only for its own height. With a least height of 200, content of 120 gives
    // 120 and content of 900 gives 200, the rest being scrolled.
    return {0, std::min(contentHeight(width()), leastHeight_)};
}

QFont analysisFont(const QWidget* w, int px, AnalysisFace face)
{
    QFont f = w->font();
    f.setPixelSize(px);
    f.setWeight(face.semibold ? QFont::DemiBold : QFont::Normal);
    f.setItalic(face.italic);
    return f;
}

// The weight goes through qvDialogText(), while slant and colour are set on copies of the label's
// font and palette and handed back.
QLabel* analysisText(const QString& text, int px, const QColor& color, QWidget* parent, AnalysisFace face)
{
    QLabel* label = qvDialogText(text, px, parent, {.bold = face.semibold});
    if (face.italic) {
        QFont f = label->font();
        f.setItalic(true);
        label->setFont(f);
    }
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// The body is a child of the card but in no layout yet; the caller places it and fills the column
// handed back. Margins and spacing are zeroed because the style's defaults would otherwise add to
// the gaps.
QWidget* analysisBody(QWidget* card, QVBoxLayout*& column)
{
    auto* body = new QWidget(card);
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return body;
}
