// The thirteen groups of the top tool bar: what each control shows for the settings and the tab, and
// where each action goes. Nothing here edits a song: requests go to the tab's buses and mode
// controllers, preferences to the settings controller, playback to the engine.

#include "shell/toolbar/top_toolbar_items.h"

#include "audio/audio_engine_port.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings.h"
#include "settings/app_settings_controller.h"
#include "shell/bar_mutation_bus.h"
#include "shell/chord_notes_mode.h"
#include "shell/dialog_port.h"
#include "shell/in_place_edits.h"
#include "shell/midi_input_port.h"
#include "shell/note_edit_mode_controller.h"
#include "shell/pdf_export_bus.h"
#include "shell/print_mode_controller.h"
#include "shell/song_info_bus.h"
#include "shell/toolbar/tempo_part_state.h"
#include "shell/toolbar/toolbar_choices.h"
#include "shell/toolbar/top_toolbar_state.h"
#include "shell/undo_redo_bus.h"
#include "shell/zoom_controller.h"

#include <array>

namespace {

using namespace toolbar_choices;

// The menu's items are listed in this order, and a chosen label is looked up in the same array, so
// a mode added here is both offered and selectable.
constexpr std::array<MidiInputMode, 4> kTopToolbarMidiModes{MidiInputMode::off, MidiInputMode::audition,
                                                             MidiInputMode::stepTime, MidiInputMode::record};

// Fills only what text buttons share; the caller adds tap, tooltip and state, and the other fields
// keep their defaults. With an empty label the caller sets a glyph instead.
TbControl tbButton(QString name, QString label, double fontSize, double padX)
{
    TbControl c;
    c.name = std::move(name);
    c.kind = TbControlKind::button;
    c.label = std::move(label);
    c.fontSize = fontSize;
    c.padX = padX;
    return c;
}

// Takes no label or font size. Controls that draw a character pass TbGlyph::none and set both
// afterwards, as the slash and accidental toggles do.
TbControl tbIcon(QString name, TbGlyph glyph, QString tooltip)
{
    TbControl c;
    c.name = std::move(name);
    c.kind = TbControlKind::icon;
    c.glyph = glyph;
    c.tooltip = std::move(tooltip);
    return c;
}

// The section's kind keeps its default, so the "+" between two sections of the display group is
// built by hand instead.
TbSection tbItem(QString label, std::vector<TbControl> controls, QString tooltip = {})
{
    TbSection s;
    s.label = std::move(label);
    s.controls = std::move(controls);
    s.tooltip = std::move(tooltip);
    return s;
}

// Called without the last two arguments, the group is followed by a separator; a gap width is
// passed together with TbAfter::gap.
TbGroup tbGroup(QString helpId, std::vector<TbSection> sections, TbAfter after = TbAfter::separator,
                double gap = 0.0)
{
    TbGroup g;
    g.helpId = std::move(helpId);
    g.sections = std::move(sections);
    g.after = after;
    g.gap = gap;
    return g;
}

} // namespace

// Joins copies of the three pieces in bar order: leading, trailing, pdf. Changing the result
// leaves this object's groups as they were.
std::vector<TbGroup> TbItems::row() const
{
    std::vector<TbGroup> all = leading;
    all.insert(all.end(), trailing.begin(), trailing.end());
    all.insert(all.end(), pdf.begin(), pdf.end());
    return all;
}

// Searches the pieces in bar order and returns the first control of that name, or null. The
// pointer leads into this object's vectors, so it holds only until they are changed or destroyed.
const TbControl* TbItems::find(const QString& name) const
{
    for (const auto* piece : {&leading, &trailing, &pdf})
        for (const TbGroup& g : *piece)
            for (const TbSection& s : g.sections)
                for (const TbControl& c : s.controls)
                    if (c.name == name)
                        return &c;
    return nullptr;
}

// Builds a fresh description of the whole bar from the settings snapshot, the tab and the shared
// services. The controls are plain values with handlers attached: a tap changes a controller, bus
// or engine, not the description, so its effect shows in the next build. Handlers capture
// references to the services, which must therefore outlive the returned items.
TbItems QvTopToolbarState::buildToolbarItems(bool showNotation, bool modeB, const AppSettings& s,
                                              const QvStrings& t)
{
    TbItems out;
    // Settings, engine and midi are dereferenced below without further checks, so the bar stays
    // empty until they and the tab are there. Metrics and dialogs may be missing; they are tested
    // where they are used.
    if (!tab_.complete() || !shared_.settings || !shared_.engine || !shared_.midi)
        return out;
    // Handlers take what they need from this copy, so they stay with the tab of this build even if
    // tab_ is replaced later.
    const TopToolbarTab tab = tab_;
    AppSettingsController& settings = *shared_.settings;
    AudioEnginePort& engine = *shared_.engine;
    MidiInputPort& midi = *shared_.midi;

    // 1: transport. The play button starts with the settings of this build.
    TbControl back = tbButton(QStringLiteral("taktZurueck"), {}, 11.0, 6.0);
    // The button was made with an empty label; the glyph is what it shows.
    back.glyph = TbGlyph::skipBack;
    back.tooltip = t.tipTaktZurueck();
    back.onTap = [bus = tab.barMutationBus] { bus->request(BarMutationIntent::startTaktZurueck); };
    back.gapAfter = 4.0;
    TbControl play;
    play.name = QStringLiteral("play");
    play.kind = TbControlKind::play;
    // Only the look and the tooltip use this value. The tap asks the engine again, so it does the
    // right thing even if playback ended after the build.
    play.playing = engine.isPlaying();
    play.tooltip = (play.playing ? t.btnStop() : t.btnPlay()) + QStringLiteral(" · ") + t.keySpaceName();
    play.onTap = [&engine, &midi, noteEdit = tab.noteEditModeController, edits = tab.inPlaceEdits,
                  metronomeOn = s.metronomeOn, countIn = s.countInBars] {
        // One button does both: while playing it leaves an active note edit first, then stops the
        // engine and returns before the start code.
        if (engine.isPlaying()) {
            if (noteEdit->active())
                noteEdit->cancel();
            engine.stop();
            return;
        }
        // The engine plays what the sheet last handed it: what is typed goes into the song first.
        edits->endAll();
        // Recording turns the metronome on even when its setting is off. The input mode is read at
        // the tap, whereas metronome and count-in come from the build.
        engine.play(metronomeOn || midi.mode() == MidiInputMode::record, countIn);
    };
    play.gapAfter = 4.0;
    TbControl forward = tbButton(QStringLiteral("taktVor"), {}, 11.0, 6.0);
    forward.glyph = TbGlyph::skipForward;
    forward.tooltip = t.tipTaktVor();
    forward.onTap = [bus = tab.barMutationBus] { bus->request(BarMutationIntent::startTaktVor); };
    out.leading.push_back(tbGroup(QStringLiteral("tt.play"), {tbItem(t.topGroupPlayback(), {back, play, forward})},
                                  TbAfter::gap, 12.0));

    // 2: loop; dimmed while it is on and no bar is selected (armed for a selection).
    TbControl loop = tbButton(QStringLiteral("loop"), QStringLiteral("↻"), 16.0, 9.0);
    loop.active = engine.loopEnabled();
    // On without a selection gives 0.55, on with one gives 1.0, and off gives 1.0 in both cases.
    // Only the look changes: the tap handler is set either way.
    loop.opacity = loop.active && !tab.hasBarSelection->get() ? 0.55 : 1.0;
    loop.tooltip = t.tipLoop();
    loop.onTap = [&engine, info = tab.songInfoBus] {
        engine.setLoopEnabled(!engine.loopEnabled());
        // Saved with the song.
        info->setDirty(true);
    };
    out.leading.push_back(tbGroup(QStringLiteral("tt.loop"), {tbItem(t.topGroupLoop(), {loop})}, TbAfter::gap, 12.0));

    // 3: repeat playback.
    TbControl repeat = tbButton(QStringLiteral("repeat"), {}, 11.0, 9.0);
    repeat.glyph = TbGlyph::repeatPlay;
    repeat.active = engine.repeatPlayback();
    repeat.tooltip = t.tipRepeatPlay();
    // Works like the loop: the engine's current value is flipped, and the song is marked dirty
    // because of it.
    repeat.onTap = [&engine, info = tab.songInfoBus] {
        engine.setRepeatPlayback(!engine.repeatPlayback());
        info->setDirty(true);
    };
    out.leading.push_back(tbGroup(QStringLiteral("tt.repeat"), {tbItem(QStringLiteral("Arr."), {repeat})}));

    // 4: MIDI input mode.
    TbControl midiMode;
    midiMode.name = QStringLiteral("midi");
    midiMode.kind = TbControlKind::flyout;
    for (MidiInputMode m : kTopToolbarMidiModes)
        midiMode.items << t.labelForMidiInputMode(m);
    // Sized for the widest of the four labels, so the button does not change width with the mode.
    // Without metrics the width is 0.
    midiMode.width = shared_.metrics ? flyoutBreiteFuer(*shared_.metrics, midiMode.items) : 0.0;
    midiMode.label = t.labelForMidiInputMode(midi.mode());
    midiMode.tooltip = t.tipMidiMode();
    // Hints are keyed by the item's text, so the key must come from the same label function as the
    // items above.
    midiMode.hints[t.labelForMidiInputMode(MidiInputMode::record)] = t.kbd(QStringLiteral("R"));
    // The footer that leads to the audio settings is offered only while no device is connected.
    if (!midi.hasConnectedDevice()) {
        midiMode.footerLabel = t.midiChooseDevice();
        // The dialog port may be null and is tested at the tap. The tab is captured whole because
        // two of its members go to the dialog.
        midiMode.onFooter = [dialogs = shared_.dialogs, tab, &midi] {
            if (dialogs)
                dialogs->showSettingsDialog(tab.songInfoBus, tab.printModeController, &midi,
                                            SettingsDialogPage::audio);
        };
    }
    midiMode.warn = midi.mode() == MidiInputMode::record;
    // The strings are captured by value, so the handler does not depend on the caller's reference
    // and compares in the language the items were built in. A text that matches no mode changes
    // nothing.
    midiMode.onSelected = [&midi, t](const QString& label) {
        for (MidiInputMode m : kTopToolbarMidiModes) {
            if (t.labelForMidiInputMode(m) == label) {
                midi.setMode(m);
                return;
            }
        }
    };
    out.leading.push_back(tbGroup(QStringLiteral("tt.midi"), {tbItem(t.topGroupMidi(), {midiMode})}));

    // 5: instrument, in a box as wide as the longest name, so the button keeps its width.
    TbControl instrument = tbButton(QStringLiteral("instrument"), instrumentLabel(t, s.instrumentPatch), 12.0, 9.0);
    // Measured at 12, the font size of this button, and not at the function's default of 11; the
    // two sizes must be changed together.
    instrument.width = shared_.metrics ? flyoutBreiteFuer(*shared_.metrics, instrumentLabels(t), 12.0) : 0.0;
    instrument.tooltip = t.tipInstrument();
    instrument.onTap = shared_.openInstrumentPicker;
    out.leading.push_back(tbGroup(QStringLiteral("tt.instrument"), {tbItem(t.topGroupInstrument(), {instrument})}));

    // 6: what sounds during playback. Toggles read the controller's current value.
    TbControl ownNotes = tbIcon(QStringLiteral("ownNotesAudio"), TbGlyph::manualNotes, t.tipOwnNotesAudio());
    ownNotes.active = s.ownNotesAudioOn;
    // The setting says whether own notes sound, the engine whether they are muted, hence the
    // negation. If the setting is on, the tap stores false and mutes with true; both calls are
    // needed to keep button and sound in step.
    ownNotes.onTap = [&settings, &engine] {
        const bool on = !settings.settings().ownNotesAudioOn;
        settings.setOwnNotesAudioOn(on);
        engine.setOwnNotesMuted(!on);
    };
    ownNotes.gapAfter = 6.0;
    TbControl chords = tbIcon(QStringLiteral("chordsAudio"), TbGlyph::threeNotes, t.tipAutoChord());
    chords.active = s.autoChordOn;
    // Same pairing as for the own notes: the stored value and the engine's mute flag are opposites
    // and change together.
    chords.onTap = [&settings, &engine] {
        const bool on = !settings.settings().autoChordOn;
        settings.setAutoChordOn(on);
        engine.setChordsMuted(!on);
    };
    out.leading.push_back(
        tbGroup(QStringLiteral("tt.autochord"), {tbItem(t.topGroupAutoChord(), {ownNotes, chords})}));

    // 7: undo and redo, not tappable without a step.
    TbControl undo = tbButton(QStringLiteral("undo"), QStringLiteral("↩"), 15.0, 8.0);
    undo.flip = true;
    // The opacity only dims the button. What keeps it from acting is the handler left unset below,
    // so both must test the same condition.
    undo.opacity = tab.undoRedoBus->canUndo() ? 1.0 : 0.35;
    undo.tooltip = t.tipUndo();
    if (tab.undoRedoBus->canUndo())
        undo.onTap = [bus = tab.undoRedoBus] { bus->requestUndo(); };
    undo.gapAfter = 8.0;
    TbControl redo = tbButton(QStringLiteral("redo"), QStringLiteral("↪"), 15.0, 8.0);
    // Redo follows the same rule as undo, with its own condition.
    redo.opacity = tab.undoRedoBus->canRedo() ? 1.0 : 0.35;
    redo.tooltip = t.tipRedo();
    if (tab.undoRedoBus->canRedo())
        redo.onTap = [bus = tab.undoRedoBus] { bus->requestRedo(); };
    out.leading.push_back(tbGroup(QStringLiteral("tt.undo"), {tbItem(t.topGroupUndoRedo(), {undo, redo})}));

    // 8: display mode and the global display toggles, with the values of this build.
    const bool slashes = s.slashesActive;
    // While the chord notes mode is on, notation, chord display and slashes are disabled; the
    // display mode and the accidentals stay available.
    const bool chordNotesOn = tab.chordNotesMode->get();
    // Each display mode keeps its own notation flag. The handlers below write to the flag of the
    // mode this build was made for.
    const auto setShowNotation = [&settings, modeB](bool on) {
        if (modeB)
            settings.setShowNotationInModeB(on);
        else
            settings.setShowNotationInModeA(on);
    };
    TbControl modus;
    modus.name = QStringLiteral("modus");
    modus.kind = TbControlKind::modus;
    modus.label = modeB ? QStringLiteral("B") : QStringLiteral("A");
    modus.tooltip = t.tipModeToggle();
    // Going from B to A changes only the mode and leaves the notation flag of B as it is.
    modus.onTap = [&settings, modeB] {
        if (modeB) {
            settings.setGlobalModus(SongModus::modeA);
            return;
        }
        // Mode B opens with its notation shown.
        settings.setShowNotationInModeB(true);
        // Set after the notation flag, so that whoever reacts to the new mode already finds the
        // notation on.
        settings.setGlobalModus(SongModus::modeB);
    };
    TbControl notation = tbIcon(QStringLiteral("notation"), TbGlyph::oneNote, t.tipNotation());
    // Slashes take the place of notation, so the button is lit only when notation is shown and
    // slashes are off.
    notation.active = showNotation && !slashes;
    notation.disabled = chordNotesOn;
    notation.onTap = [&settings, setShowNotation, slashes, showNotation] {
        // With slashes on, a tap means back to notation: it clears the slashes and turns notation
        // on whatever its flag was. Otherwise it flips the value of this build.
        if (slashes) {
            settings.setSlashesActive(false);
            setShowNotation(true);
            return;
        }
        setShowNotation(!showNotation);
    };
    notation.gapAfter = 6.0;
    // Root or triad matters only in mode B with notation shown and no slashes. In mode A this is
    // false, so the button is disabled and unlit even when the song is set to triad.
    const bool chordDisplayApplies = modeB && showNotation && !slashes;
    const bool triad = tab.songInfoBus->autoChordNotesMode() == AutoChordNotesMode::triad;
    TbControl chordDisplay = tbIcon(QStringLiteral("chordDisplay"), TbGlyph::threeNotes, t.tipChordDisplay());
    chordDisplay.active = chordDisplayApplies && triad;
    chordDisplay.disabled = !chordDisplayApplies || chordNotesOn;
    // The choice belongs to the song and not to the settings, so it goes to the tab's info bus as
    // a request for the opposite of the value read above.
    chordDisplay.onTap = [info = tab.songInfoBus, triad] {
        info->requestAutoChordNotesModeUpdate(triad ? AutoChordNotesMode::root : AutoChordNotesMode::triad);
    };
    chordDisplay.gapAfter = 6.0;
    TbControl slashToggle = tbIcon(QStringLiteral("slashes"), TbGlyph::none, t.tipSlashes());
    slashToggle.label = QStringLiteral("/");
    slashToggle.fontSize = 18.0;
    slashToggle.active = slashes;
    // Slashes can be switched only in mode B.
    slashToggle.disabled = !modeB || chordNotesOn;
    slashToggle.onTap = [&settings, setShowNotation, slashes] {
        // Turning slashes on also turns the notation flag off. Turning them off here does not
        // bring it back: on and then off leaves both off, until the notation button is tapped.
        if (slashes) {
            settings.setSlashesActive(false);
            return;
        }
        settings.setSlashesActive(true);
        setShowNotation(false);
    };
    slashToggle.shortSeparatorAfter = true;
    const bool keyBased = s.accidentalDisplayMode == AccidentalDisplayMode::keyBased;
    // The tooltip names the mode in force now, not the one a tap would choose.
    TbControl accidentals =
        tbIcon(QStringLiteral("accidentals"), TbGlyph::none,
               t.accidentalModeCurrent(t.labelForAccidentalDisplayMode(s.accidentalDisplayMode)));
    accidentals.label = QStringLiteral("#");
    accidentals.fontSize = 17.0;
    accidentals.fontWeight = 600;
    accidentals.active = keyBased;
    accidentals.tipAfterTap = true;
    // Switches between two modes: key based goes to chord based, and a mode other than key based
    // goes to key based.
    accidentals.onTap = [&settings, keyBased] {
        settings.setAccidentalDisplayMode(keyBased ? AccidentalDisplayMode::chordBased
                                                   : AccidentalDisplayMode::keyBased);
    };
    // A section of its own kind, with a label and no controls, that stands between the mode button
    // and the display toggles.
    TbSection plus;
    plus.kind = TbSection::Kind::plus;
    plus.label = QStringLiteral("+");
    TbGroup display = tbGroup(QStringLiteral("tt.mode"),
                              {tbItem(t.topGroupModus(), {modus}), plus,
                               tbItem(t.topGroupMode(), {notation, chordDisplay, slashToggle, accidentals})});
    display.sidePadding = 6.0;
    out.leading.push_back(display);

    // 9: bars per line; the song's own value shows even when it is not offered.
    TbControl barsPerLine;
    barsPerLine.name = QStringLiteral("barsPerLine");
    barsPerLine.kind = TbControlKind::flyout;
    // A fixed width, so this flyout needs no text metrics.
    barsPerLine.width = 44.0;
    barsPerLine.label = QString::number(tab.songInfoBus->barsPerLine());
    barsPerLine.items = barsPerLineItems();
    barsPerLine.onSelected = [info = tab.songInfoBus](const QString& choice) {
        // A choice that is not a whole number is dropped; "6" requests 6 from the tab.
        if (const std::optional<int> n = barsPerLineFromLabel(choice))
            info->requestBarsPerLineUpdate(*n);
    };
    // From here on the groups go into the trailing piece, which row() places after the leading
    // one.
    out.trailing.push_back(tbGroup(QStringLiteral("tt.barsperline"),
                                   {tbItem(t.topGroupBarsPerLine(), {barsPerLine}, t.tipBarsPerLine())}, TbAfter::gap,
                                   8.0));

    // 10: the grid of note input.
    TbControl grid;
    grid.name = QStringLiteral("grid");
    grid.kind = TbControlKind::flyout;
    grid.width = 46.0;
    // A stored value outside the five steps, such as 3, is shown as 1/8 without being changed.
    grid.label = rasterLabelFromSubdivisions(s.subdivisionsPerBeat);
    grid.items = rasterItems();
    grid.onSelected = [&settings](const QString& choice) {
        // Picking 1/16 stores 4, which the label above turns back into 1/16 at the next build.
        settings.setSubdivisionsPerBeat(subdivisionsFromRasterLabel(choice));
    };
    out.trailing.push_back(
        tbGroup(QStringLiteral("tt.raster"), {tbItem(t.topGroupGrid(), {grid}, t.tipGrid())}));

    // 11: zoom; the label line always shows the number, also while fitting the width.
    TbControl zoom;
    zoom.name = QStringLiteral("zoom");
    zoom.kind = TbControlKind::flyout;
    zoom.items = zoomItems(t);
    zoom.width = shared_.metrics ? flyoutBreiteFuer(*shared_.metrics, zoom.items) : 0.0;
    // A zoom that is not on the list still shows: 0.85 gives 85%. In fit mode the button carries
    // the fit-width text and the number appears only in the line above it.
    zoom.label = zoomLabelFor(t, tab.zoomController->zoom(), tab.zoomController->fitMode());
    zoom.tooltip = t.tipZoom();
    // Calls back into this object, which must therefore outlive the control. The strings are
    // copied so that the fit-width text can be recognised at the tap.
    zoom.onSelected = [this, t](const QString& choice) { selectZoom(t, choice); };
    out.trailing.push_back(
        tbGroup(QStringLiteral("tt.zoom"), {tbItem(zoomLineFor(tab.zoomController->zoom()), {zoom})}));

    // 12: tempo, metronome and count-in.
    TbControl metro;
    metro.name = QStringLiteral("tempo");
    metro.kind = TbControlKind::metro;
    TbMetro m;
    m.bpm = tab.songInfoBus->tempoBpm();
    // The group reports 20..400 already; the bus is never asked for a tempo outside that.
    m.onTempo = [info = tab.songInfoBus](int bpm) { info->requestTempoUpdate(MgTempoPartState::clampBpm(bpm)); };
    m.edits = tab.inPlaceEdits;
    m.metronomeOn = s.metronomeOn;
    m.onMetronome = [this, &settings] {
        // Flips the value stored now, not the one of this build. It is written before
        // pushTransport, which is passed no value and can pick up the new one only from what is
        // stored.
        settings.setMetronomeOn(!settings.settings().metronomeOn);
        pushTransport();
    };
    // Only whole bars and the half have a text of their own, so a stored 1.5 reads as 1.
    m.countInLabel = countInLabel(s.countInBars);
    m.countInItems = countInItems();
    m.onCountIn = [this, &settings](const QString& choice) {
        const std::optional<double> bars = countInFromLabel(choice);
        // Tests whether there is a value, not whether it is zero: "0" reads as 0.0, a valid choice
        // that switches the count-in off.
        if (!bars)
            return;
        settings.setCountInBars(*bars);
        pushTransport();
    };
    // The control receives a copy, so every field of m has to be set before this line.
    metro.metro = m;
    out.trailing.push_back(tbGroup(QStringLiteral("tt.tempo"), {tbItem(t.topGroupTempo(), {metro})}));

    // 13: print density, preview and export.
    TbControl density;
    density.name = QStringLiteral("density");
    density.kind = TbControlKind::density;
    density.expanded = s.printRowDensity == PrintRowDensity::expanded;
    density.tooltip = t.printDensityTooltip(s.printRowDensity);
    // Captures the density shown in this build, so a tap chooses the other one of the two.
    density.onTap = [&settings, expanded = density.expanded] {
        settings.setPrintRowDensity(expanded ? PrintRowDensity::compact : PrintRowDensity::expanded);
    };
    density.gapAfter = 4.0;
    TbControl preview = tbButton(QStringLiteral("pdfPreview"), QStringLiteral("◎"), 13.0, 9.0);
    preview.tooltip = t.tipPdfPreview();
    // Lit for each print variant other than off.
    preview.active = tab.printModeController->variant() != PrintModeVariant::off;
    preview.onTap = [print = tab.printModeController] { print->toggle(); };
    preview.gapAfter = 2.0;
    TbControl pdfExport = tbButton(QStringLiteral("pdfExport"), QStringLiteral("↓"), 13.0, 9.0);
    pdfExport.tooltip = t.tipPdfExport();
    pdfExport.onTap = [bus = tab.pdfExportBus] { bus->requestExport(); };
    // The last group, marked as the end of the row and kept in a piece of its own, so it can be
    // placed apart from the others.
    out.pdf.push_back(tbGroup(QStringLiteral("tt.pdf"), {tbItem(QStringLiteral("PDF"), {density, preview, pdfExport})},
                              TbAfter::end));
    return out;
}
