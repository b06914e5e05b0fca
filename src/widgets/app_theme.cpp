#include "widgets/app_theme.h"

#include "theme/qv_theme.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QWidget>

namespace {

// A widget styled by a style sheet takes its font from the application only when it is told, and
// its parent passes a new font on to it only when the parent has a style sheet of its own. Telling
// every widget in the order of the tree, parents first, gives each the font it would have had if
// it had been made under the new one; a font a widget set itself is kept.
void refreshFontsFrom(QWidget* widget)
{
    QEvent changed(QEvent::ApplicationFontChange);
    QApplication::sendEvent(widget, &changed);
    for (QObject* child : widget->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            refreshFontsFrom(w);
}

}  // namespace

void applyAppTheme(const QvTheme& theme)
{
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.font());
    qApp->setStyleSheet(theme.styleSheet());
    for (QWidget* top : QApplication::topLevelWidgets())
        refreshFontsFrom(top);
}
