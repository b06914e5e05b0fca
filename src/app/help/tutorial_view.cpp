/*
 * Runs the guided tour as a layer over the host window: a veil with a hole around the explained
 * place, a card with text and buttons, and copies of menus under their triggers. showTutorial
 * keeps one tour at a time in a shared record and hands its pending result to later callers.
 * Changing the step rebuilds the card at once, while the target is measured in a later scheduler
 * turn, after which the card is placed and the veil painted anew. Closing goes through onClose_,
 * which fulfils the pending result; its continuation hides the layer and deletes it later.
 */
#include "app/help/tutorial_view.h"

#include "app/help/help_region.h"
#include "app/help/help_widgets.h"
#include "base/assets.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/help/help_mode.h"
#include "theme/qv_colors.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr auto kTutorialFade = Scheduler::Duration(450);

QFont tutorialFont(int px, bool bold = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    if (bold)
        f.setWeight(QFont::DemiBold);
    return f;
}

// The program's logo on a small square tile; drawn when the picture is not installed.
class LogoTile : public QWidget {
public:
    explicit LogoTile(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(40, 40);
        const QString path = assetFilePath(QStringLiteral("assets/logo/qvp_icon_1024.png"));
        if (!path.isEmpty())
            logo_.load(path);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        QPainterPath tile;
        tile.addRoundedRect(box, 8, 8);
        if (!logo_.isNull()) {
            p.setClipPath(tile);
            p.drawPixmap(rect(), logo_);
            return;
        }
        p.fillPath(tile, QvColors::accent());
        QFont f = tutorialFont(22, true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("V"));
    }

private:
    QPixmap logo_;
};

// "Show tutorial at startup": a compact checkbox and its label; the whole row toggles the setting.
class AtStartToggle : public QWidget {
public:
    AtStartToggle(AppSettingsController& settings, QWidget* parent) : QWidget(parent), settings_(settings)
    {
        // on_ is a snapshot: a change of the settings makes the layer build a new card, and with
        // it a new toggle holding the new value.
        on_ = settings_.settings().tutorialAtStart;
        label_ = QvStrings(settings_.settings().language).tutorialAtStartLabel();
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(22);
    }
    QSize sizeHint() const override
    {
        return {20 + QFontMetrics(tutorialFont(12)).horizontalAdvance(label_), 22};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0.5, (height() - 13) / 2.0 + 0.5, 12, 12);
        p.setPen(QPen(on_ ? QvColors::accent() : QvColors::borderMid(), 1.0));
        p.setBrush(on_ ? QvColors::checkboxFill() : QColor(Qt::transparent));
        p.drawRoundedRect(box, 3, 3);
        if (on_) {
            // On a clear box (the light schemes) the tick takes the accent colour.
            const QColor fill = QvColors::checkboxFill();
            QPen tick(fill.alpha() == 0 ? QvColors::accent() : QColor(Qt::white), 1.6);
            tick.setCapStyle(Qt::RoundCap);
            p.setPen(tick);
            p.drawPolyline(QPolygonF{box.topLeft() + QPointF(2.8, 6.2), box.topLeft() + QPointF(5.2, 8.6),
                                     box.topLeft() + QPointF(9.4, 3.6)});
        }
        p.setFont(tutorialFont(12));
        p.setPen(QvColors::textSecondary());
        p.drawText(QRectF(20, 0, width() - 20, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Releasing outside the row cancels the click. on_ is not flipped here.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            settings_.setTutorialAtStart(!on_);
    }

private:
    AppSettingsController& settings_;
    bool on_ = true;
    QString label_;
};

// The record of the one tour: pending lets a second caller wait for the same end, and layer turns
// null by itself when the window deletes the widget.
struct RunningTour {
    std::optional<Pending<Done>> pending;
    QPointer<TutorialLayer> layer;
};

RunningTour& runningTour()
{
    static RunningTour tour;
    return tour;
}

} // namespace

// ---- VeilPainter ---------------------------------------------------------------------------------

void VeilPainter::paint(QPainter& p, const QRectF& area) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath veil;
    // With odd-even filling, a point inside both the area and the ring is enclosed twice and stays
    // unpainted, which cuts the hole out of the veil.
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(area);
    QPainterPath ring;
    if (hole) {
        ring.addRoundedRect(*hole, 4, 4);
        veil.addPath(ring);
    }
    p.fillPath(veil, veilColor);
    if (hole)
        p.strokePath(ring, QPen(ringColor, 1.4));
    p.restore();
}

// ---- TutorialNavButton ---------------------------------------------------------------------------

TutorialNavButton::TutorialNavButton(QString label, bool primary, std::function<void()> onTap, QWidget* parent)
    : QvTapArea(std::move(onTap), parent), label_(std::move(label)), primary_(primary)
{
    setFixedSize(sizeHint());
}

QSize TutorialNavButton::sizeHint() const
{
    const QFontMetrics fm(tutorialFont(13, primary_));
    return {fm.horizontalAdvance(label_) + 28, fm.height() + 12};
}

void TutorialNavButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(hovered() ? QvColors::overlay(0.08) : QColor(Qt::transparent));
    p.setPen(primary_ ? QPen(QvColors::accent(), 1.2) : Qt::NoPen);
    p.drawRoundedRect(r, 6, 6);
    p.setFont(tutorialFont(13, primary_));
    p.setPen(primary_ ? QvColors::accent() : QvColors::text());
    p.drawText(rect(), Qt::AlignCenter, label_);
}

// ---- TutorialCard --------------------------------------------------------------------------------

TutorialCard::TutorialCard(TutorialCardContent content, AppSettingsController& settings, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 12, 12, 12);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(qvTextLabel(QStringLiteral("Tutorial"), tutorialFont(11, true), QvColors::accent(), this), 1);
    head->addWidget(qvTextLabel(content.counter, tutorialFont(11), QvColors::textSecondary(), this));
    auto* close = new HelpCloseButton(content.onClose, this);
    close_ = close;
    head->addWidget(close);
    column->addLayout(head);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    if (content.showLogo) {
        logo_ = new LogoTile(this);
        titleRow->addWidget(logo_, 0, Qt::AlignVCenter);
    }
    titleRow->addWidget(qvTextLabel(content.title, tutorialFont(16, true), QvColors::text(), this), 1);
    column->addLayout(titleRow);

    // A body with one blank line gives two labels; a single line break stays inside its label.
    for (const QString& paragraph : content.body.split(QStringLiteral("\n\n"))) {
        QLabel* l = qvTextLabel(paragraph, tutorialFont(13), QvColors::text(), this);
        paragraphs_.push_back(l);
        column->addWidget(l);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (content.canGoBack) {
        back_ = new TutorialNavButton(content.backLabel, false, content.onBack, this);
        buttons->addWidget(back_);
    }
    buttons->addStretch(1);
    next_ = new TutorialNavButton(content.nextLabel, true, content.onNext, this);
    buttons->addWidget(next_);
    column->addLayout(buttons);

    toggle_ = new AtStartToggle(settings, this);
    column->addWidget(toggle_);

    setFixedWidth(kWidth);
    // heightForWidth gives the height the layout needs at kWidth, or -1 when nothing in it depends
    // on the width, and then the size hint serves. The size must be final here, because placeCard
    // reads it right after construction.
    setFixedHeight(column->heightForWidth(kWidth) > 0 ? column->heightForWidth(kWidth) : sizeHint().height());
}

QStringList TutorialCard::paragraphs() const
{
    QStringList out;
    for (const QLabel* l : paragraphs_)
        out << l->text();
    return out;
}

void TutorialCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QvColors::borderMid(), 1.0));
    p.setBrush(QvColors::menuDropdownBg());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---- TutorialLayer -------------------------------------------------------------------------------

TutorialLayer::TutorialLayer(QWidget* host, Scheduler& scheduler, AppSettingsController& settings,
                             HelpController* help, const std::vector<TutorialStep>& steps,
                             std::function<void()> onClose)
    : QWidget(host),
      scheduler_(scheduler),
      settings_(settings),
      help_(help),
      steps_(steps),
      onClose_(std::move(onClose)),
      host_(host),
      tour_(int(steps.size())),
      fade_(
          scheduler,
          [this] {
              // The effect is looked up at each step rather than kept, since the end of the fade
              // removes and deletes it.
              if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect()))
                  effect->setOpacity(fade_.value());
          },
          [this] { setGraphicsEffect(nullptr); })
{
    setFocusPolicy(Qt::StrongFocus);
    menusRow_ = new QWidget(this);
    // The menu copies are there to be looked at: clicks on them reach the layer instead.
    menusRow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    menusRow_->hide();
    // The filter reports resizes of the host, which a child widget does not follow by itself.
    if (host)
        host->installEventFilter(this);
    // The card reads the language and the startup setting when built, so a change replaces it
    // whole.
    connect(&settings_, &Observable::changed, this, [this] { rebuildCard(); });
    if (host_)
        setGeometry(host_->rect());
    rebuildCard();
    auto* effect = new QGraphicsOpacityEffect(this);
    // Opacity is zero before show(), so the layer does not flash up at full strength before the
    // fade begins.
    effect->setOpacity(0.0);
    setGraphicsEffect(effect);
    show();
    raise();
    fade_.start(kTutorialFade, qvEaseOut());
    measure();
    focusRequest_ = scheduler_.after(Scheduler::Duration(0), [this] { setFocus(Qt::OtherFocusReason); });
}

TutorialLayer::~TutorialLayer()
{
    fade_.stop();
    if (host_)
        host_->removeEventFilter(this);
    // Gone with its window: the tour has ended all the same.
    RunningTour& running = runningTour();
    // The record lets go of the layer before onClose_ runs, so the continuation in showTutorial
    // does not hide or delete a widget already being destroyed. The layer of a newer tour is left
    // alone.
    if (running.layer == this)
        running.layer = nullptr;
    // After an ordinary close this is a second call, so onClose_ must bear being called again.
    if (onClose_)
        onClose_();
}

void TutorialLayer::go(int index)
{
    // A refused index leaves the tour as it is. The back key relies on this at the first step,
    // where it asks for -1.
    if (!tour_.go(index))
        return;
    // The old menus go at once, because measure does its work in a later turn; stepArea_ keeps its
    // previous value until then.
    clearMenus();
    menusArea_.reset();
    rebuildCard();
    measure();
}

void TutorialLayer::next()
{
    if (tour_.atLast()) {
        if (onClose_)
            onClose_();
        return;
    }
    go(tour_.index() + 1);
}

std::optional<QRectF> TutorialLayer::toLayer(const std::optional<QRectF>& windowRect) const
{
    if (!windowRect)
        return std::nullopt;
    // Window coordinates lose the layer's own offset: with the layer at (0, 30), a top of 100
    // becomes 70.
    return windowRect->translated(-QPointF(mapTo(window(), QPoint(0, 0))));
}

void TutorialLayer::measure()
{
    // The delay gives layouts a turn to settle before places are read. The step is looked up
    // inside, so the index current at that moment counts.
    measuring_ = scheduler_.after(Scheduler::Duration(0), [this] {
        const TutorialStep& step = steps_[size_t(tour_.index())];
        stepArea_ = toLayer(stepRect(help_, step));
        clearMenus();
        menusArea_.reset();
        if (step.showMenus)
            menus_ = collectMenus(step);
        // Without a place for the trigger the copies stay in the hidden row until clearMenus
        // deletes them.
        if (!menus_.empty() && stepArea_) {
            // Side by side, aligned at their tops, 8 px apart, right under the trigger.
            int x = 0;
            int h = 0;
            for (QWidget* menu : menus_) {
                // show() comes last, as giving a widget a new parent hides it.
                menu->setParent(menusRow_);
                menu->move(x, 0);
                menu->show();
                x += menu->width() + 8;
                h = std::max(h, menu->height());
            }
            // x includes a gap after the last menu, taken off here: menus 120 and 80 wide leave x
            // at 216 and the row 208 wide.
            menusRow_->setGeometry(QRect(QPoint(int(stepArea_->left()), int(stepArea_->bottom())),
                                         QSize(std::max(0, x - 8), h)));
            menusRow_->show();
            menusRow_->raise();
            // The row's rectangle is read one turn after showing; until then the card is placed
            // without menusArea_. The check covers menus cleared in between.
            measuringMenus_ = scheduler_.after(Scheduler::Duration(0), [this] {
                if (!menus_.empty() && !menusRow_->size().isEmpty())
                    menusArea_ = QRectF(menusRow_->geometry());
                placeCard();
                update();
            });
        }
        placeCard();
        update();
    });
}

std::vector<QWidget*> TutorialLayer::collectMenus(const TutorialStep& step)
{
    std::vector<QWidget*> out;
    if (!help_)
        return out;
    // The copies follow the order of targetIds, at most one for an id.
    for (const QString& id : step.targetIds) {
        for (HelpArea* area : help_->areasFor(id)) {
            if (area->visibleRects().empty())
                continue;
            // The first shown place of the id; a place that offers no menu shows none.
            if (auto* mark = dynamic_cast<TutorialMark*>(area)) {
                if (QWidget* menu = mark->tutorialMenu(menusRow_))
                    out.push_back(menu);
            }
            break;
        }
    }
    return out;
}

void TutorialLayer::clearMenus()
{
    for (QWidget* menu : menus_) {
        // Deferred deletion leaves the copies alive for a while, so they are hidden now; the list
        // is emptied so that it keeps no pointer to them.
        menu->hide();
        menu->deleteLater();
    }
    menus_.clear();
    menusRow_->hide();
}

void TutorialLayer::rebuildCard()
{
    const QvStrings strings(settings_.settings().language);
    const TutorialStep& step = steps_[size_t(tour_.index())];
    TutorialCardContent content;
    content.counter = tour_.counter();
    content.title = step.title(strings);
    content.body = step.body(strings);
    content.showLogo = step.showLogo;
    content.backLabel = strings.tutorialBack();
    content.nextLabel = tour_.atLast() ? strings.tutorialDone() : strings.tutorialNext();
    content.canGoBack = tour_.index() > 0;
    // A weak pointer, so a handler that runs after the layer is gone does nothing.
    QPointer<TutorialLayer> self(this);
    // The buttons act from inside their own handlers: the card they belong to goes in a later turn.
    content.onBack = [self] {
        if (self)
            self->go(self->index() - 1);
    };
    content.onNext = [self] {
        if (self)
            self->next();
    };
    content.onClose = [self] {
        if (self && self->onClose_)
            self->onClose_();
    };
    if (card_) {
        // Hidden first, or the old card would show beside the new one until its deletion.
        card_->hide();
        card_->deleteLater();
    }
    card_ = new TutorialCard(std::move(content), settings_, this);
    card_->show();
    card_->raise();
    // The constructor and go call measure afterwards, which places the card again; after a
    // settings change this placement stands.
    placeCard();
}

void TutorialLayer::placeCard()
{
    if (!card_)
        return;
    const QPointF at = tutorialCardPosition(QSizeF(size()), QSizeF(card_->size()), hole());
    card_->move(at.toPoint());
    // measure raises the menus above the card, so the card is brought to the front again.
    card_->raise();
}

void TutorialLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    VeilPainter{hole(), QvColors::veil(), QvColors::accent()}.paint(p, QRectF(rect()));
}

void TutorialLayer::mousePressEvent(QMouseEvent* e)
{
    // Nothing below the tour takes the pointer; a click beside the card gives the keys back to it.
    e->accept();
    setFocus(Qt::MouseFocusReason);
}

void TutorialLayer::keyPressEvent(QKeyEvent* e)
{
    const std::optional<TutorialKeyAction> action = tutorialKeyAction(e->key());
    if (!action) {
        // A key without a tour action is passed on to the parent widget.
        e->ignore();
        return;
    }
    e->accept();
    switch (*action) {
    case TutorialKeyAction::close:
        if (onClose_)
            onClose_();
        break;
    case TutorialKeyAction::next: next(); break;
    case TutorialKeyAction::back: go(tour_.index() - 1); break;
    }
}

bool TutorialLayer::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == host_ && e->type() == QEvent::Resize) {
        // The filter runs before the host handles its own resize, so its contents may still lie in
        // their old places: the card is placed at once, and measure places it again a turn later.
        setGeometry(host_->rect());
        placeCard();
        measure();
    }
    return QWidget::eventFilter(watched, e);
}

Pending<Done> showTutorial(QWidget* host, Scheduler& scheduler, AppSettingsController& settings, HelpController* help)
{
    RunningTour& running = runningTour();
    // While a tour runs, its pending result is returned and the new arguments are ignored, so both
    // callers wait for the same close.
    if (running.pending && !running.pending->isComplete())
        return *running.pending;
    Pending<Done> done;
    auto* layer = new TutorialLayer(host, scheduler, settings, help, tutorialSteps(), [done] { fulfil(done); });
    running.pending = done;
    running.layer = layer;
    done.then([](const Done&) {
        RunningTour& r = runningTour();
        if (r.layer) {
            // Closing can come from a button of the card or the key handler of the layer, so the
            // widget is hidden now and deleted after the handler has returned.
            r.layer->hide();
            r.layer->deleteLater();
        }
        r.layer = nullptr;
        r.pending.reset();
    });
    return done;
}

TutorialLayer* runningTutorial()
{
    return runningTour().layer;
}
