#pragma once

#include "base/observable.h"
#include "settings/app_language.h"
#include "widgets/tap_area.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class HelpController;
class SongInfoBus;
class UpdatePort;

// A small view of the menu bar at the bar's scale; it keeps only its own hover flag.
class MenuBarPart : public QvTapArea {
public:
    explicit MenuBarPart(QWidget* parent = nullptr);
    void setScale(double scale);
    double scale() const { return scale_; }
    void setLanguage(AppLanguage language);

protected:
    AppLanguage language() const { return language_; }
    // Follows the observable: a repaint (and a new size) on every notice; none while it is null.
    void follow(Observable* observable);
    virtual void tapped() {}

private:
    double scale_ = 1.0;
    AppLanguage language_ = AppLanguage::de;
    QMetaObject::Connection followed_;
};

// The song's title and composer in the middle of the bar, after a small "Click → "; a tap asks the
// tab's sheet for the song header dialog.
class TitleLabel : public MenuBarPart {
public:
    explicit TitleLabel(QWidget* parent = nullptr);
    void setSongInfoBus(SongInfoBus* bus);
    // The hint and the title text as shown, without elision.
    QString hintText() const;
    QString titleText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void tapped() override;

private:
    QFont hintFont() const;
    QFont titleFont() const;
    QPointer<SongInfoBus> bus_;
};

// "Saved" or "Unsaved changes" at the right end of the bar, as the tab's dirty flag says.
class SavedHint : public MenuBarPart {
public:
    explicit SavedHint(QWidget* parent = nullptr);
    void setSongInfoBus(SongInfoBus* bus);
    QString text() const;
    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;
    QPointer<SongInfoBus> bus_;
};

// The "?" that turns help mode on and off; accented for as long as help mode is on.
class HelpTrigger : public MenuBarPart {
public:
    explicit HelpTrigger(QWidget* parent = nullptr);
    void setHelpController(HelpController* help);
    QColor textColor() const;
    bool filled() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void tapped() override;

private:
    QPointer<HelpController> help_;
};

// The download icon that offers a newer build once a check has found one; it takes no room while
// there is none.
class UpdateTrigger : public MenuBarPart {
public:
    explicit UpdateTrigger(QWidget* parent = nullptr);
    // The update checks, whether they hold a newer build, and what a tap does.
    void setUpdate(UpdatePort* update, std::function<bool()> holdsUpdate, std::function<void()> onTap);
    bool offered() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent*) override;
    void tapped() override;

private:
    QPointer<UpdatePort> update_;
    std::function<bool()> holdsUpdate_;
    std::function<void()> onTap_;
};
