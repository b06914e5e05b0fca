/*
 * Shows a set of help slides on a card over a shaded window. showHelpSlideshow() creates the
 * overlay and returns a result that completes on the first close request. The overlay holds the
 * current index, and paging by button or arrow key changes it and rebuilds the card's contents. A
 * SlideImage shows a drawing, a picture or a placeholder and steps through animation frames by the
 * scheduler. After each rebuild or resize place() measures and centres the card again, since its
 * height depends on the text.
 */
#include "widgets/help_slideshow.h"

#include "base/assets.h"
#include "i18n/qv_strings.h"
#include "model/note_input_keys.h"
#include "theme/qv_colors.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int kSlideshowCardWidth = 240;

// The four-way move arrows of the compass: a cross with an arrow head at each end.
void paintMoveArrows(QPainter& p, const QSizeF& size)
{
    // All measures derive from half the shorter side. A box of 200 by 100 gives s = 50: arms of
    // 40, arrow heads of 11, a 4 px pen and a centre dot of radius 4.5. Below s = 25 the pen stays
    // at 2 px.
    const double s = std::min(size.width(), size.height()) * 0.5;
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QvColors::accent(), std::max(2.0, s * 0.08));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const double arm = s * 0.8;
    const double head = s * 0.22;
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    const QPointF tips[] = {{arm, 0}, {-arm, 0}, {0, arm}, {0, -arm}};
    for (const QPointF& t : tips) {
        const QPointF tip = c + t;
        // Dividing by arm leaves a unit vector pointing outwards, and side is that vector turned
        // by a quarter. For the right tip with arm 40 and head 11 the strokes run from (40, 0) to
        // (29, 11) and (29, -11), at 45° to the arm.
        const QPointF back = t / arm * head;
        const QPointF side(-back.y(), back.x());
        p.drawLine(tip, tip - back + side);
        p.drawLine(tip, tip - back - side);
    }
    p.setBrush(QvColors::accent());
    p.drawEllipse(c, s * 0.09, s * 0.09);
    p.restore();
}

void paintSlideFrame(QPainter& p, const QRectF& box)
{
    p.setPen(QPen(QvColors::borderMid(), 1.0));
    p.setBrush(Qt::NoBrush);
    // Moved in by half the pen width so the outline isn't cut off at the box edge.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

QLabel* slideshowLabel(const QString& text, int px, bool bold, const QColor& color, QWidget* parent)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    if (bold)
        f.setWeight(QFont::DemiBold);
    return qvTextLabel(text, f, color, parent);
}

} // namespace

// A small square chevron button; a disabled one is dimmed and ignores clicks.
class SlideshowNavButton : public QWidget {
public:
    // The enabled state and the direction are settled at construction. Paging doesn't update a
    // button but replaces it, see rebuildCard().
    SlideshowNavButton(bool pointsRight, bool enabled, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), pointsRight_(pointsRight), onTap_(std::move(onTap))
    {
        setFixedSize(24, 24);
        setEnabled(enabled);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    bool hovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered_ && isEnabled()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QvColors::overlay(0.08));
            p.drawRoundedRect(QRectF(rect()), 5, 5);
        }
        QColor ink = QvColors::text();
        if (!isEnabled())
            ink.setAlphaF(0.3f);
        QPen pen(ink, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        const double cx = width() / 2.0;
        const double cy = height() / 2.0;
        // Mirrors the chevron about the centre. In the 24 px square the right one runs (9, 6),
        // (15, 12), (9, 18) and the left one (15, 6), (9, 12), (15, 18).
        const double d = pointsRight_ ? 1.0 : -1.0;
        p.drawPolyline(QPolygonF{QPointF(cx - 3 * d, cy - 6), QPointF(cx + 3 * d, cy), QPointF(cx - 3 * d, cy + 6)});
    }
    void enterEvent(QEnterEvent*) override
    {
        if (!isEnabled())
            return;
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        hovered_ = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Acts on release inside the button, so a press can be called off by dragging away. The
        // tap callback pages and thereby schedules this very button for deletion, so nothing may
        // be added after the call that counts on the button still being on the card.
        if (isEnabled() && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    bool pointsRight_;
    std::function<void()> onTap_;
    bool hovered_ = false;
};

namespace {

// The dots under a slide, the current one in the accent colour.
class SlideshowDots : public QWidget {
public:
    SlideshowDots(int count, int current, QWidget* parent) : QWidget(parent), count_(count), current_(current)
    {
        setFixedHeight(24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double gap = 10.0;
        // Centres the row: there is one gap fewer than there are dots. Five dots in a width of 100
        // take 40 px between the outer centres and start at x = 30.
        const double x0 = (width() - gap * (count_ - 1)) / 2.0;
        for (int i = 0; i < count_; ++i) {
            p.setBrush(i == current_ ? QvColors::accent() : QvColors::borderMid());
            p.drawEllipse(QPointF(x0 + gap * i, height() / 2.0), 3.0, 3.0);
        }
    }

private:
    int count_;
    int current_;
};

} // namespace

std::vector<HelpSlide> kompassHelpSlides(const QvStrings& strings, NoteInputScheme scheme)
{
    std::vector<HelpSlide> slides;
    const auto texts = strings.kompassHelpTexts(scheme);
    for (size_t i = 0; i < texts.size(); ++i) {
        // The image and the builder start empty, and exactly one of them is filled in below.
        HelpSlide slide{texts[i].first, texts[i].second, std::nullopt, {}};
        if (i == 0)
            slide.builder = paintMoveArrows;
        else
            slide.image = QStringLiteral("images/k-help-slide_%1").arg(i + 1);
        slides.push_back(std::move(slide));
    }
    return slides;
}

// ---- SlideImage -----------------------------------------------------------------------------------

SlideImage::SlideImage(const HelpSlide& slide, int number, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), builder_(slide.builder), number_(number), scheduler_(scheduler)
{
    setFixedSize(boxSize);
    // A builder takes precedence over an image. The early returns further down leave shows_
    // untouched, and paintEvent() draws the numbered placeholder for anything that is neither a
    // drawing nor a picture.
    if (builder_) {
        shows_ = Shows::drawing;
        return;
    }
    if (!slide.image)
        return;
    // The animated form is preferred. The PNG is tried when the GIF is missing or yields no
    // readable frame.
    for (const char* extension : {".gif", ".png"}) {
        const QString path = assetFilePath(*slide.image + QLatin1String(extension));
        if (path.isEmpty() || !QFile::exists(path))
            continue;
        QImageReader reader(path);
        while (true) {
            // A null image marks the end of the file as well as a read error, so frames decoded
            // before an error are kept.
            const QImage image = reader.read();
            if (image.isNull())
                break;
            frames_.push_back(image);
            // The delay belongs to the frame just read. The lower bound of 20 ms matters for files
            // that state 0, which would otherwise have the frames change as fast as the event loop
            // turns.
            delays_.push_back(std::max(20, reader.nextImageDelay()));
            // A format without animation is done after one frame. The limit of 500 bounds the
            // memory, as all frames are held decoded.
            if (!reader.supportsAnimation() || frames_.size() >= 500)
                break;
        }
        if (!frames_.empty())
            break;
    }
    if (frames_.empty())
        return;
    shows_ = Shows::picture;
    showFrame(0);
}

void SlideImage::showFrame(int index)
{
    frame_ = index;
    update();
    // A still picture ends here and never starts a timer.
    if (frames_.size() < 2)
        return;
    // Each frame schedules its successor after its own delay, and the index wraps around: with
    // three frames, 2 is followed by 0. The callback reads frame_ when it fires, not when it is
    // scheduled.
    nextFrame_ = scheduler_.after(Scheduler::Duration(delays_[size_t(index)]),
                                  [this] { showFrame((frame_ + 1) % int(frames_.size())); });
}

void SlideImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), QSizeF(boxSize));
    if (shows_ == Shows::picture) {
        // Scaled to cover the box, the overflow cut off evenly.
        const QImage& image = frames_[size_t(frame_)];
        // A 400 by 300 picture in a 200 by 200 box grows to about 267 by 200 and is placed at x =
        // -33, so some 33 px are lost on both sides.
        const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(QPointF((box.width() - scaled.width()) / 2.0, (box.height() - scaled.height()) / 2.0),
                            scaled);
        QPainterPath clip;
        clip.addRoundedRect(box, 6, 6);
        // Cuts off the overflow and rounds the corners with the same radius as the frame the other
        // two kinds get.
        p.setClipPath(clip);
        // The pictures are kept at double density: a plain screen shows them halved, every pixel taken.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
        return;
    }
    // Drawn before the builder runs, so the drawing lies on top of the frame. Pictures have
    // returned by now and go without one.
    paintSlideFrame(p, box);
    if (shows_ == Shows::drawing) {
        builder_(p, box.size());
        return;
    }
    QFont f = font();
    f.setItalic(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(QvColors::textSecondary());
    p.drawText(box, Qt::AlignCenter, QStringLiteral("Slide %1").arg(number_));
}

// ---- HelpSlideshowOverlay ------------------------------------------------------------------------

HelpSlideshowOverlay::HelpSlideshowOverlay(QWidget* window, Scheduler& scheduler, QString title,
                                           std::vector<HelpSlide> slides, std::function<void()> onClose)
    : QWidget(window),
      scheduler_(scheduler),
      title_(std::move(title)),
      slides_(std::move(slides)),
      onClose_(std::move(onClose)),
      window_(window),
      card_(new QWidget(this))
{
    // Closing doesn't delete the overlay; showHelpSlideshow() does that with deleteLater().
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    // Keys are handled by the overlay, so the card must not take the focus from it.
    card_->setFocusPolicy(Qt::NoFocus);
    card_->setAutoFillBackground(true);
    // The card is a plain QWidget, so its presses are caught from outside by eventFilter().
    card_->installEventFilter(this);
    // A child widget isn't told when its parent changes size, so the overlay watches the window to
    // keep covering it.
    if (window)
        window->installEventFilter(this);
    // Reads the slide at index_, so the list must not be empty; showHelpSlideshow() sees to that.
    rebuildCard();
    place();
    show();
    raise();
    // The card takes the keyboard after its first frame.
    focusRequest_ = scheduler_.after(Scheduler::Duration(0), [this] { setFocus(Qt::OtherFocusReason); });
}

HelpSlideshowOverlay::~HelpSlideshowOverlay()
{
    if (window_)
        window_->removeEventFilter(this);
}

QString HelpSlideshowOverlay::counterText() const
{
    // index_ counts from zero, the text from one: the first of five slides reads "1 / 5".
    return QStringLiteral("%1 / %2").arg(index_ + 1).arg(count());
}

QWidget* HelpSlideshowOverlay::previousButton() const
{
    return prev_;
}

QWidget* HelpSlideshowOverlay::nextButton() const
{
    return next_;
}

void HelpSlideshowOverlay::next()
{
    // Stops at the last slide instead of wrapping round. The arrow keys come here without passing
    // a button, so the check can't be left to the disabled button.
    if (index_ >= count() - 1)
        return;
    ++index_;
    rebuildCard();
}

void HelpSlideshowOverlay::prev()
{
    if (index_ <= 0)
        return;
    --index_;
    rebuildCard();
}

void HelpSlideshowOverlay::rebuildCard()
{
    // A nav button may be the one whose click pages: the old contents go in a later turn.
    delete card_->layout();
    // Deleting the layout leaves its widgets behind as children of the card. Hiding them takes
    // them off the screen at once, before their deletion in a later turn.
    for (QWidget* child : card_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    const HelpSlide& slide = slides_[size_t(index_)];
    // Set on each rebuild, so the card takes up the panel colour in force at that moment;
    // autoFillBackground paints it.
    QPalette pal = card_->palette();
    pal.setColor(QPalette::Window, QvColors::panelBg());
    card_->setPalette(pal);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    QLabel* title = slideshowLabel(title_, 13, true, QvColors::text(), card_);
    // The stretch gives the title the spare width and pushes the counter to the right edge.
    head->addWidget(title, 1);
    head->addWidget(slideshowLabel(counterText(), 11, false, QvColors::textSecondary(), card_), 0, Qt::AlignTop);
    column->addLayout(head);
    // A new widget per page, so an animation starts from its first frame when a slide is visited
    // again.
    image_ = new SlideImage(slide, index_ + 1, scheduler_, card_);
    column->addWidget(image_, 0, Qt::AlignHCenter);
    column->addWidget(slideshowLabel(slide.title, 13, true, QvColors::text(), card_));
    column->addWidget(slideshowLabel(slide.body, 12, false, QvColors::text(), card_));
    auto* nav = new QHBoxLayout;
    // Enabled from the current index, so the outer button is dimmed on the first and the last
    // slide, and both are with a single slide.
    prev_ = new SlideshowNavButton(false, index_ > 0, [this] { prev(); }, card_);
    next_ = new SlideshowNavButton(true, index_ < count() - 1, [this] { next(); }, card_);
    nav->addWidget(prev_);
    nav->addWidget(new SlideshowDots(count(), index_, card_), 1);
    nav->addWidget(next_);
    column->addLayout(nav);
    // Widgets added to a card on screen wait for the next turn of the event loop to be shown, and
    // until then the layout gives them no room: shown now, the card is measured with them.
    for (QWidget* child : card_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The old contents may still be children here, awaiting deletion. The hide() above set
        // this attribute on them, so the check keeps them from being shown again.
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
    }
    // Slides differ in the length of their text and so in height; the card is measured once its
    // new contents are in.
    place();
}

void HelpSlideshowOverlay::place()
{
    // This can bring on a resizeEvent() that calls place() again. It ends there, because setting
    // the same geometry a second time causes no further resize.
    if (QWidget* p = parentWidget())
        setGeometry(p->rect());
    const int h = card_->layout() ? card_->layout()->heightForWidth(kSlideshowCardWidth) : 0;
    // heightForWidth() is -1 when nothing in the layout depends on the width, and the size hint
    // steps in. In an 800 by 600 window a card 400 high is placed at (280, 100).
    const int cardHeight = h > 0 ? h : card_->sizeHint().height();
    card_->setGeometry((width() - kSlideshowCardWidth) / 2, (height() - cardHeight) / 2, kSlideshowCardWidth,
                       cardHeight);
    // The shade draws the card's outline: a card of another height needs it drawn anew.
    update();
}

void HelpSlideshowOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::veil());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QvColors::borderMid(), 1.0));
    p.setBrush(Qt::NoBrush);
    // The card is a child and paints over the overlay, so the outline lies half a pixel outside it
    // to stay visible.
    p.drawRoundedRect(QRectF(card_->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5), 10, 10);
}

void HelpSlideshowOverlay::mousePressEvent(QMouseEvent* e)
{
    // Presses on the card stop at the card; everything else lands on the shade and closes.
    e->accept();
    if (onClose_)
        onClose_();
}

void HelpSlideshowOverlay::keyPressEvent(QKeyEvent* e)
{
    int action = 0; // 1 close, 2 next, 3 previous
    switch (e->key()) {
    case Qt::Key_Escape: action = 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: action = 2; break;
    case Qt::Key_Left:
    case Qt::Key_Up: action = 3; break;
    // Other keys are left unaccepted so that they can travel on to the parent.
    default: e->ignore(); return;
    }
    // Handled keys are consumed even when nothing changes; a held key's repeats do nothing.
    e->accept();
    if (e->isAutoRepeat())
        return;
    if (action == 1) {
        if (onClose_)
            onClose_();
    } else if (action == 2) {
        next();
    } else {
        prev();
    }
}

void HelpSlideshowOverlay::resizeEvent(QResizeEvent*)
{
    place();
}

bool HelpSlideshowOverlay::eventFilter(QObject* watched, QEvent* e)
{
    // Swallows the press, including one that a label or button on the card passed up, before it
    // can reach mousePressEvent() and close the slideshow.
    if (watched == card_ && e->type() == QEvent::MouseButtonPress)
        return true;
    // The event is only observed: it goes on to the base class, and the window handles its resize
    // as usual.
    if (watched == window_ && e->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, e);
}

Pending<Done> showHelpSlideshow(QWidget* window, Scheduler& scheduler, const QString& title,
                                std::vector<HelpSlide> slides)
{
    Pending<Done> closed;
    // Nothing to show counts as already closed, so a caller that waits isn't left hanging, and the
    // overlay is never built without a slide.
    if (slides.empty()) {
        fulfil(closed);
        return closed;
    }
    // The close callback is needed to build the overlay and also has to reach it, so it captures a
    // shared slot that is filled afterwards. The QPointer inside turns null if the overlay is
    // destroyed some other way, such as along with its window.
    auto layer = std::make_shared<QPointer<HelpSlideshowOverlay>>();
    // The first close request wins. The layer asks from its own handlers: it is hidden at once and
    // deleted in a later turn of the event loop.
    const auto close = [closed, layer] {
        if (closed.isComplete())
            return;
        if (*layer) {
            (*layer)->hide();
            (*layer)->deleteLater();
        }
        // Comes after the hiding, so whoever waits for the result finds the layer already gone
        // from the screen.
        fulfil(closed);
    };
    *layer = new HelpSlideshowOverlay(window, scheduler, title, std::move(slides), close);
    return closed;
}
