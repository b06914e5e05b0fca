// Every dialog in every language: no text of a label is cut or elided, and no text a widget paints
// itself is wider than the room it has.

#include "app/dialogs/about_dialog_view.h"
#include "app/dialogs/arrangement_check_dialog_view.h"
#include "app/dialogs/chord_types_dialog_view.h"
#include "app/dialogs/harmony_analysis_dialog_view.h"
#include "app/dialogs/reverb_dialog_view.h"
#include "app/dialogs/settings_dialog_view.h"
#include "app/dialogs/shortcuts_dialog_view.h"
#include "app/dialogs/start_questions_view.h"
#include "app/dialogs/whats_new_dialog_view.h"
#include "app/sheet/form_dialogs_view.h"
#include "app/window/document_dialogs_view.h"

#include "app/dialogs/dialog_rig.h"
#include "app/dialogs/program_look.h"
#include "audio/fake_audio_engine.h"
#include "base/assets.h"
#include "base/fake_background_work.h"
#include "base/status_overlay_controller.h"
#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "shell/fake_ports.h"
#include "support/bundled_fonts.h"
#include "support/harmony_bars.h"
#include "support/qstring_printer.h"
#include "support/song_form_builder.h"
#include "widgets/shown_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace texts_fit_test {

namespace {

// What a dialog of the table is opened with; each dialog takes what it needs.
struct Rig : DialogRig {
    explicit Rig(AppLanguage language) : DialogRig(language, QSize(1200, 900)) {}

    AnalysisDialogServices analysis() { return {settings, clock, work, [](const QString&) {}}; }
    QtSheetDialogs sheet() { return QtSheetDialogs(&window, [this] { return settings.settings().language; }); }
    QvStrings strings() const { return QvStrings(settings.settings().language); }

    FakeBackgroundWork work;
    FakeAudioEngine engine;
    StatusOverlayController status{clock};
    FakeAudioOutputDevice output;
    FakeMidiInput midi;
    QvDocumentDialogs questions{settings, &window};
    std::vector<Pending<Done>> opened;
};

// A song whose last bars carry melody, numbered into four digits: bars 995 to 1003 are listed.
Song longSong()
{
    Song song;
    for (int i = 0; i < 1003; ++i)
        song.bars.push_back(i < 994 ? std::make_shared<const Bar>() : makeBar({{60, 1}, {64, 1}, {67, 1}, {64, 1}}));
    return song;
}

// A sung lead sheet whose bars get four suggestions and the note that another chord fits the chain
// better, the widest rows the chord list has.
Song sungSong()
{
    QFile file(QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR")).filePath(QStringLiteral("print/hundred_bars.vrn")));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "the sung song is missing";
    return VrnFile::decodeUtf8(file.readAll());
}

struct Dialog {
    const char* name;
    std::function<void(Rig&)> open;
};

const std::vector<Dialog>& dialogs()
{
    static const std::vector<Dialog> table = {
        {"about", [](Rig& r) { showAboutDialog(&r.window, r.strings(), r.browser); }},
        {"what's new", [](Rig& r) { showWhatsNewDialog(&r.window, r.strings()); }},
        {"shortcuts", [](Rig& r) { showShortcutsDialog(&r.window, r.settings); }},
        {"chord types", [](Rig& r) { showChordTypesDialog(&r.window, r.strings()); }},
        {"reverb", [](Rig& r) { showReverbDialog(&r.window, r.settings); }},
        {"language question", [](Rig& r) { showLanguagePickerDialog(&r.window, r.settings); }},
        {"title question", [](Rig& r) { showNewSongTitleDialog(&r.window, r.strings()); }},
        {"start view question", [](Rig& r) { showStartViewDialog(&r.window, r.strings()); }},
        {"settings: general",
         [](Rig& r) { showSettingsDialog(&r.window, {r.settings, r.clock, &r.status, &r.output}, {nullptr, nullptr, &r.midi, 0}); }},
        {"settings: print",
         [](Rig& r) { showSettingsDialog(&r.window, {r.settings, r.clock, &r.status, &r.output}, {nullptr, nullptr, &r.midi, 1}); }},
        {"settings: appearance",
         [](Rig& r) { showSettingsDialog(&r.window, {r.settings, r.clock, &r.status, &r.output}, {nullptr, nullptr, &r.midi, 2}); }},
        {"settings: audio",
         [](Rig& r) { showSettingsDialog(&r.window, {r.settings, r.clock, &r.status, &r.output}, {nullptr, nullptr, &r.midi, 3}); }},
        {"factory reset", [](Rig& r) { confirmResetDefaults(&r.window, r.strings()); }},
        {"harmony analysis",
         [](Rig& r) {
             showHarmonyAnalysisDialog(&r.window, r.analysis(), &r.engine, longSong());
             r.work.finishAll();
         }},
        {"harmony analysis of a sung song",
         [](Rig& r) {
             showHarmonyAnalysisDialog(&r.window, r.analysis(), &r.engine, sungSong());
             r.work.finishAll();
         }},
        {"arrangement check",
         [](Rig& r) {
             showArrangementCheckDialog(&r.window, r.analysis(), song_form_test::formSong(". S S"));
             r.work.finishAll();
         }},
        {"time signature", [](Rig& r) { r.sheet().showTimeSigDialog(1000, TimeSig{3, 4}); }},
        {"time-signature cut", [](Rig& r) { r.sheet().showTimeSigCutDialog({{1000, 2, 3}, {1001, 1, 0}}); }},
        {"own notes", [](Rig& r) { r.sheet().showManualNotesHelp(); }},
        {"first save", [](Rig& r) { r.questions.showFirstSaveDialog(); }},
        {"discard changes", [](Rig& r) { r.questions.showDiscardChangesDialog(); }},
        {"quit", [](Rig& r) { r.questions.showQuitConfirm(r.strings().quitConfirmMessage(QStringLiteral("Blues"))); }},
        {"file changed elsewhere", [](Rig& r) { r.questions.showFileChangedQuestion(QStringLiteral("Blues.vrn")); }},
        {"backup", [](Rig& r) { r.questions.showBackupQuestion({QStringLiteral("Blues, 10:15")}); }},
    };
    return table;
}

// A text that does not fit where it stands: its widget, the text, its width and the room it has.
struct Misfit {
    std::string widget;
    QString text;
    double width = 0.0;
    double room = 0.0;
};

std::string nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
}

// A label's text against its own box: one line no wider than the box, wrapped lines no taller, and
// no text shortened with an ellipsis where its full text stands in the tooltip.
void checkLabel(const QLabel* label, std::vector<Misfit>& out)
{
    const QString text = label->text();
    if (text.isEmpty())
        return;
    const QRect box = label->contentsRect();
    if (text.endsWith(u'…') && label->toolTip().size() > text.size() && label->toolTip().startsWith(text.chopped(1))) {
        out.push_back({nameOf(label), label->toolTip(), 0.0, double(box.width())});
        return;
    }
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + 1)
            out.push_back({nameOf(label), text, double(needed), double(label->height())});
        return;
    }
    double width = 0.0;
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        width = doc.idealWidth();
    } else {
        const QFontMetricsF fm(label->font());
        for (const QString& line : text.split(u'\n'))
            width = std::max(width, fm.horizontalAdvance(line));
    }
    if (width > box.width() + 0.5)
        out.push_back({nameOf(label), text, width, double(box.width())});
}

std::vector<Misfit> misfits(const QWidget* root)
{
    std::vector<Misfit> out;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (const auto* painted = dynamic_cast<const QvShowsTexts*>(w)) {
            for (const QvShownText& t : painted->shownTexts()) {
                // A slanted text's last letter leans past its advance: where its room ends, its ink is cut.
                const QFontMetricsF fm(t.font);
                const double width = t.font.italic() ? std::max(fm.horizontalAdvance(t.text), fm.boundingRect(t.text).right())
                                                     : fm.horizontalAdvance(t.text);
                if (width > t.room + 0.5)
                    out.push_back({nameOf(w), t.text, width, t.room});
            }
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            checkLabel(label, out);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty()) {
            const double width = QFontMetricsF(button->font()).horizontalAdvance(button->text());
            if (width > button->width() + 0.5)
                out.push_back({nameOf(w), button->text(), width, double(button->width())});
        }
    }
    return out;
}

}  // namespace

TEST(TextsFit, EveryDialogInEveryLanguageShowsItsTextsWhole)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts();
    // The program's look, as it starts: the texts a widget paints itself take the application's font.
    const ProgramLook look;
    for (const AppLanguage language : {AppLanguage::de, AppLanguage::en, AppLanguage::es, AppLanguage::it}) {
        for (const Dialog& dialog : dialogs()) {
            SCOPED_TRACE(std::string(dialog.name) + " / " + valueName(language).toStdString());
            Rig rig(language);
            dialog.open(rig);
            rig.clock.flush();
            const std::vector<QvOverlayDialog*> open = rig.dialogs();
            ASSERT_FALSE(open.empty()) << "the dialog did not open";
            for (QvOverlayDialog* d : open) {
                QCoreApplication::processEvents();
                d->relayout();
                QCoreApplication::processEvents();
            }
            for (const Misfit& m : misfits(open.back()->card()))
                ADD_FAILURE() << m.widget << ": \"" << m.text.toStdString() << "\" needs " << m.width << " of "
                              << m.room;
            for (QvOverlayDialog* d : open)
                d->close();
            DialogRig::settle();
        }
    }
}

}  // namespace texts_fit_test
