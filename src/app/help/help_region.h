#pragma once

#include "shell/help/help_mode.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// A widget registered under a help-area id for as long as it lives: while it is shown, it is where
// the area is. A help region is framed in help mode and takes the marker's drop; a tutorial mark (a
// menu trigger) only tells the tour where it is, and may hand the tour a picture of its menu.
//
// One line places it, e.g. in a tool bar: new HelpRegion(help, "tt.zoom", zoomGroup);
// the object belongs to the widget and takes the registration back when the widget goes.
class WidgetHelpArea : public QObject, public HelpArea {
    Q_OBJECT
public:
    std::vector<QRectF> visibleRects() const override;
    bool takesHelpDrops() const override { return drops_; }

    const QString& id() const { return id_; }
    // Registers under another id (at the end of its list); the icon stays where it was.
    void setId(const QString& id);
    QWidget* widget() const { return widget_; }

protected:
    WidgetHelpArea(HelpController* help, QString id, QWidget* widget, bool drops);
    ~WidgetHelpArea() override;

private:
    QPointer<HelpController> help_;
    QString id_;
    QWidget* widget_;
    bool drops_;
};

class HelpRegion : public WidgetHelpArea {
    Q_OBJECT
public:
    // Without a controller nothing is registered and nothing is framed. The icon, when given, is
    // registered once under the id.
    HelpRegion(HelpController* help, QString id, QWidget* widget, HelpIcon icon = {});
};

// A non-interactive copy of a menu, made for the tour under its trigger; none when the menu is empty.
using TutorialMenu = std::function<QWidget*(QWidget* parent)>;

class TutorialMark : public WidgetHelpArea {
    Q_OBJECT
public:
    TutorialMark(HelpController* help, QString id, QWidget* widget, TutorialMenu menu = {});
    // The copy of the trigger's menu, a child of parent; null without one.
    QWidget* tutorialMenu(QWidget* parent) const { return menu_ ? menu_(parent) : nullptr; }

private:
    TutorialMenu menu_;
};

// The rectangle of a widget in its window while it is shown; none while it or a parent is hidden.
std::optional<QRectF> visibleWindowRect(const QWidget* widget);
