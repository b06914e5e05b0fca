/*
 * Paints an empty sheet with the song's name and answers the requests that reach the tab through
 * its three buses. A bus change runs the matching handler, which takes the pending request and
 * then updates songInfoBus or replies through tabAktionBus. The page keeps no song of its own, so
 * what it paints is read from songInfoBus each time. Closing a tab with unsaved changes is
 * answered later, from a message box. The window reaches the page through the hooks built at the
 * end.
 */
#include "shell/stand_in_page.h"

#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "theme/qv_colors.h"

#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

StandInPage::StandInPage(const SheetPageInputs& inputs, QWidget* parent) : QWidget(parent), inputs_(inputs)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    DokumentTab& tab = *inputs_.tab;
    listeners_.push_back(connect(&tab.tabAktionBus, &Observable::changed, this, [this] { onTabAktion(); }));
    listeners_.push_back(connect(&tab.songIoBus, &Observable::changed, this, [this] { onSongIo(); }));
    listeners_.push_back(connect(&tab.songInfoBus, &Observable::changed, this, [this] { onSongInfo(); }));
}

StandInPage::~StandInPage()
{
    for (auto& c : listeners_)
        disconnect(c);
    // The box is parented to the window, not to this page, so it would otherwise outlive the page.
    if (frage_)
        frage_->deleteLater();
}

void StandInPage::place(const PageTransform& transform)
{
    transform_ = transform;
    update();
}

void StandInPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(transform_.sheetToWidget());
    // Painting is in sheet units, so the widget height is divided by both scales: 900 pixels at
    // zoom 1.5 and contentScale 2 give a paper 300 units high.
    const double h = height() / (transform_.zoom * transform_.contentScale);
    const QRectF paper(0, 0, workspace::sheetWidth, h);
    p.fillRect(paper, QvColors::sheet());
    p.setPen(QPen(QvColors::sheetEdge(), 1.0));
    p.drawRect(paper);
    const SongInfoBus& info = inputs_.tab->songInfoBus;
    const QvStrings s(inputs_.context->settings.settings().language);
    QFont f(QStringLiteral("IBM Plex Serif"));
    f.setPixelSize(34);
    p.setFont(f);
    p.setPen(QColor(0xFF1A1A1A));
    p.drawText(QRectF(0, 40, workspace::sheetWidth, 60), Qt::AlignCenter, info.anzeigeName().value_or(s.tabUnbenannt()));
}

void StandInPage::onTabAktion()
{
    DokumentTab& tab = *inputs_.tab;
    const auto aktion = tab.tabAktionBus.takeAktion();
    if (aktion == TabAktion::kopie) {
        // The copy carries the title alone; everything else is what a default Song holds.
        Song::Patch p;
        p.title = tab.songInfoBus.title();
        tab.tabAktionBus.kopieAntworten(Song().copyWith(p));
    } else if (aktion == TabAktion::schliessen) {
        if (!tab.songInfoBus.dirty())
            tab.tabAktionBus.schliessenAntworten(true);
        else
            frageSchliessen();
    }
}

void StandInPage::frageSchliessen()
{
    // A repeated close request while the question is up must not open a second box.
    if (frage_)
        return;
    if (inputs_.activateTab)
        inputs_.activateTab();
    DokumentTab& tab = *inputs_.tab;
    const QvStrings s(inputs_.context->settings.settings().language);
    const QString name = tab.songInfoBus.anzeigeName().value_or(s.tabUnbenannt());
    frage_ = new QMessageBox(window());
    frage_->setWindowTitle(QStringLiteral("Varnel Pro"));
    frage_->setText(tab.tabAktionBus.wegenBeenden() ? s.quitConfirmMessage(name) : s.tabCloseConfirmMessage(name));
    QPushButton* discard = frage_->addButton(s.quitConfirmDiscard(), QMessageBox::DestructiveRole);
    frage_->addButton(s.dialogCancel(), QMessageBox::RejectRole);
    frage_->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<StandInPage> self(this);
    connect(frage_, &QMessageBox::finished, this, [self, discard, box = frage_] {
        if (!self)
            return;
        // Only the discard button counts as yes; Cancel or Escape answers false and leaves the tab
        // dirty.
        const bool verwerfen = box && box->clickedButton() == discard;
        DokumentTab& t = *self->inputs_.tab;
        // Cleared before the answer goes out, so whoever acts on it already finds the tab without
        // unsaved changes.
        if (verwerfen)
            t.songInfoBus.setDirty(false);
        t.tabAktionBus.schliessenAntworten(verwerfen);
    });
    // open() returns at once, so the answer to the close request comes from the finished handler
    // above.
    frage_->open();
}

void StandInPage::onSongIo()
{
    DokumentTab& tab = *inputs_.tab;
    const auto request = tab.songIoBus.take();
    if (!request)
        return;
    switch (request->intent) {
    case SongIoIntent::openPath:
        // Only the path and the name derived from it are taken over; without a path the tab keeps
        // both.
        if (request->originalPfad) {
            tab.songInfoBus.setFilePath(*request->originalPfad);
            tab.songInfoBus.setFileBaseName(titleFromSongPath(*request->originalPfad));
        }
        break;
    case SongIoIntent::adopt:
        if (request->song) {
            tab.songInfoBus.setInfo(request->song->title, request->song->composer, request->song->tempoBpm);
            // An adopted song counts as unsaved, so closing the tab asks first.
            tab.songInfoBus.setDirty(true);
        }
        break;
    case SongIoIntent::neuMitTitel:
        // A new title empties the composer and keeps the current tempo.
        if (request->title)
            tab.songInfoBus.setInfo(*request->title, {}, tab.songInfoBus.tempoBpm());
        // Completed even when no title came, so that a caller waiting on it can go on.
        if (request->titleDone)
            Pending<Done>(*request->titleDone).complete({});
        break;
    default: break;
    }
    update();
}

void StandInPage::onSongInfo()
{
    SongInfoBus& info = inputs_.tab->songInfoBus;
    const SongInfoBus::Requests r = info.takeRequests();
    // Of the requests taken, only pristine has an effect here.
    if (r.pristine)
        info.setDirty(false);
    update();
}

PageHooks standInPages()
{
    PageHooks hooks;
    hooks.make = [](const SheetPageInputs& inputs, QWidget* parent) { return new StandInPage(inputs, parent); };
    // The casts here and in place are unchecked: both hooks may only be given a page that make
    // created.
    hooks.reconfigure = [](QWidget* page, const SheetPageInputs& inputs) {
        static_cast<StandInPage*>(page)->reconfigure(inputs);
    };
    hooks.place = [](QWidget* page, const PageTransform& t) { static_cast<StandInPage*>(page)->place(t); };
    return hooks;
}
