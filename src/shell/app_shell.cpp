#include "shell/app_shell.h"

#include "theme/qv_colors.h"
#include "widgets/status_pill.h"

#include <QPainter>

QvAppShell::QvAppShell(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context), status_(new QvStatusOverlay(context.status, context.scheduler, this))
{
    status_->move(16, 16);
    status_->raise();
}

void QvAppShell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::workBg());
}

void QvAppShell::resizeEvent(QResizeEvent*)
{
    status_->raise();
}
