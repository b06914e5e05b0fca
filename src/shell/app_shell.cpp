#include "shell/app_shell.h"

#include "io/preset_store.h"
#include "settings/preferences_store.h"
#include "shell/app_shell_state.h"
#include "shell/fake_ports.h"
#include "shell/main_window_view.h"
#include "shell/stand_in_dialogs.h"
#include "sheet/sheet_page.h"
#include "widgets/status_pill.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The file the program was started with: the first argument that names an existing file.
std::optional<QString> startDatei()
{
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (!args[i].startsWith(u'-') && QFileInfo(args[i]).isFile())
            return args[i];
    }
    return std::nullopt;
}

} // namespace

// What the window is given until the engine, MIDI input, help, update checks, audio output watch
// and dialogs come: stand-ins that keep what they are told and answer every question with "none".
struct QvAppShell::Dienste {
    QSettingsPreferencesStore preferences;
    PresetStore presets = PresetStore::forProgram();
    StandInDialogs dialogs;
    FakeAudioOutputDevice audioOutput;
    CommandLineFileOpen fileOpen{startDatei()};
};

QvAppShell::QvAppShell(AppContext& context, QWidget* parent)
    : QWidget(parent), dienste_(std::make_unique<Dienste>())
{
    state_ = std::make_unique<QvAppShellState>(AppShellDienste{
        context, dienste_->preferences, dienste_->presets, dienste_->dialogs, dienste_->audioOutput,
        dienste_->fileOpen, [] { return std::make_unique<FakeAudioEngine>(); },
        [] { return std::make_unique<FakeHelp>(); }, [](int) { return std::make_unique<FakeUpdate>(); },
        [](AudioEnginePort&) { return std::make_unique<FakeMidiInput>(); }});
    // Each tab shows its sheet page.
    view_ = new QvMainWindowView(*state_, context, sheetPages(), this);
    view_->verbinden();
    state_->start();
    state_->abhaengigkeitenPruefen();
    if (QWidget* w = window(); w && w != this)
        w->installEventFilter(this);
}

QvAppShell::~QvAppShell()
{
    if (QWidget* w = window(); w && w != this)
        w->removeEventFilter(this);
    // The views go before the state they show.
    delete view_;
    view_ = nullptr;
    state_.reset();
}

QvStatusOverlay* QvAppShell::statusOverlay() const
{
    return view_ ? view_->findChild<QvStatusOverlay*>() : nullptr;
}

void QvAppShell::resizeEvent(QResizeEvent*)
{
    view_->setGeometry(rect());
}

bool QvAppShell::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == window() && view_)
        return !view_->mayClose(static_cast<QCloseEvent*>(event));
    return QWidget::eventFilter(watched, event);
}
