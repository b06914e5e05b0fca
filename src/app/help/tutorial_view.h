#pragma once

#include "base/animation.h"
#include "base/pending.h"
#include "base/scheduler.h"
#include "shell/help/tutorial.h"
#include "widgets/tap_area.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppSettingsController;
class HelpController;
class QLabel;
class QPainter;

// The tour's veil: the whole area in the veil colour except a hole (a rectangle with 4 px corners)
// ringed in the ring colour; without a hole all of it is veiled.
struct VeilPainter {
    std::optional<QRectF> hole;
    QColor veilColor;
    QColor ringColor;
    void paint(QPainter& p, const QRectF& area) const;
};

// A text button of the card; the primary one is outlined in the accent colour.
class TutorialNavButton : public QvTapArea {
public:
    TutorialNavButton(QString label, bool primary, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const QString& label() const { return label_; }
    bool primary() const { return primary_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    bool primary_;
};

// What a card of the tour shows and does.
struct TutorialCardContent {
    QString counter;
    QString title;
    QString body;
    bool showLogo = false;
    QString backLabel;
    QString nextLabel;
    bool canGoBack = false;
    std::function<void()> onBack;
    std::function<void()> onNext;
    std::function<void()> onClose;
};

// The card of a step, 340 px wide in the menu colour: "Tutorial", the counter and a close button;
// the logo (on the welcome step) and the title; the text, one label per paragraph; Back and Next or
// Done; and the switch "Show tutorial at startup", which writes the setting at once.
class TutorialCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;

    TutorialCard(TutorialCardContent content, AppSettingsController& settings, QWidget* parent = nullptr);

    QStringList paragraphs() const;
    TutorialNavButton* backButton() const { return back_; }
    TutorialNavButton* nextButton() const { return next_; }
    QWidget* closeButton() const { return close_; }
    QWidget* atStartToggle() const { return toggle_; }
    bool showsLogo() const { return logo_ != nullptr; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<QLabel*> paragraphs_;
    TutorialNavButton* back_ = nullptr;
    TutorialNavButton* next_ = nullptr;
    QWidget* close_ = nullptr;
    QWidget* toggle_ = nullptr;
    QWidget* logo_ = nullptr;
};

// The tour over the window: the veil with its hole around the step's targets (found through the
// help areas), the copies of the menus of a menu step below their trigger, and the card beside the
// hole. It takes every click (a click beside the card only gives the keyboard back to the tour) and
// the keys Escape, the arrows and Enter.
class TutorialLayer : public QWidget {
    Q_OBJECT
public:
    TutorialLayer(QWidget* host, Scheduler& scheduler, AppSettingsController& settings, HelpController* help,
                  const std::vector<TutorialStep>& steps, std::function<void()> onClose);
    ~TutorialLayer() override;

    int index() const { return tour_.index(); }
    void go(int index);
    void next();
    // Measures the step's targets again after the next frame.
    void measure();

    // In the layer's coordinates.
    const std::optional<QRectF>& stepArea() const { return stepArea_; }
    const std::optional<QRectF>& menusArea() const { return menusArea_; }
    std::optional<QRectF> hole() const { return tutorialHole(stepArea_, menusArea_); }
    TutorialCard* card() const { return card_; }
    int menuCount() const { return int(menus_.size()); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rebuildCard();
    void placeCard();
    void clearMenus();
    std::vector<QWidget*> collectMenus(const TutorialStep& step);
    std::optional<QRectF> toLayer(const std::optional<QRectF>& windowRect) const;

    Scheduler& scheduler_;
    AppSettingsController& settings_;
    QPointer<HelpController> help_;
    const std::vector<TutorialStep>& steps_;
    std::function<void()> onClose_;
    QPointer<QWidget> host_;
    TutorialTour tour_;
    std::optional<QRectF> stepArea_;
    std::optional<QRectF> menusArea_;
    QWidget* menusRow_ = nullptr;
    std::vector<QWidget*> menus_;
    TutorialCard* card_ = nullptr;
    QvAnimation fade_;
    Scheduler::Handle measuring_;
    Scheduler::Handle measuringMenus_;
    Scheduler::Handle focusRequest_;
};

// Starts the tour over the host and completes when it ends; while a tour runs, its completion is
// answered and no second tour opens. Without a controller every step has the whole window veiled
// and the card in the middle.
Pending<Done> showTutorial(QWidget* host, Scheduler& scheduler, AppSettingsController& settings, HelpController* help);
// The tour on screen, or null.
TutorialLayer* runningTutorial();
