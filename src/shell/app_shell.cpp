#include "shell/app_shell.h"

#include "model/example_songs.h"
#include "settings/app_settings_controller.h"
#include "sheet/sheet_canvas.h"
#include "theme/qv_colors.h"
#include "widgets/status_pill.h"

#include <QDebug>
#include <QPainter>
#include <QScrollArea>

#include <exception>

namespace {

std::shared_ptr<const Song> firstExampleSong()
{
    try {
        return std::make_shared<const Song>(loadExampleSong(exampleSongs().front()));
    } catch (const std::exception& e) {
        qWarning().noquote() << "[Sheet] the first example song could not be read:" << e.what();
        return std::make_shared<const Song>();
    }
}

}  // namespace

QvAppShell::QvAppShell(AppContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      scroll_(new QScrollArea(this)),
      sheet_(new SheetCanvas),
      status_(new QvStatusOverlay(context.status, context.scheduler, this))
{
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setWidget(sheet_);
    sheet_->setSong(firstExampleSong());
    applySettings();
    connect(&context_.settings, &Observable::changed, this, &QvAppShell::applySettings);
    status_->move(16, 16);
    status_->raise();
}

void QvAppShell::applySettings()
{
    sheet_->setSettings(context_.settings.settings());
    QPalette palette = scroll_->palette();
    palette.setColor(QPalette::Window, QvColors::workBg());
    scroll_->setPalette(palette);
    scroll_->viewport()->setPalette(palette);
}

void QvAppShell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::workBg());
}

void QvAppShell::resizeEvent(QResizeEvent*)
{
    scroll_->setGeometry(rect());
    status_->raise();
}
