/*
 * Analyses a song's sounding bars for likely keys and chords, then lets a dialog try choices on a
 * working copy while the original stays for comparison. The state starts from a finished opening
 * analysis. A new key or a change of sevenths is not computed here: it leaves a numbered request,
 * and the answer comes back through takeProposals. The working song, the proposals and the set of
 * deliberately cleared bars together decide what the rows show, what the preview plays and which
 * bars get filled. Edits notify observers, and ergebnisSong hands out the working song with the
 * chosen key.
 */
#include "shell/analysis/harmony_analysis_dialog.h"

#include "audio/bar_preview.h"
#include "base/text_metrics.h"
#include "model/bar_timing.h"
#include "settings/app_settings_controller.h"

#include <QStringList>

#include <algorithm>

namespace {

bool hasOwnPitch(const Bar& bar)
{
    return std::any_of(bar.notes.begin(), bar.notes.end(),
                       [](const Note& n) { return !n.isRest && n.pitchMidi.has_value(); });
}

// The (start beat, chord text) pairs of a bar's own chords, in order.
std::vector<std::pair<double, QString>> chordPairs(const Bar& bar)
{
    std::vector<std::pair<double, QString>> pairList;
    pairList.reserve(bar.chordBars.size());
    for (const ChordBar& c : bar.chordBars)
        pairList.emplace_back(c.startBeat, c.chord);
    return pairList;
}

// One value for the whole process: it is shared by all dialog states and outlives each of them,
// but is not written to the settings.
bool& withNotesValue()
{
    // The start value is ours to choose: the preview is there to hear whether a chord fits the tune,
    // so the tune plays along until the user says otherwise.
    static bool choice = true;
    return choice;
}

} // namespace

HarmonySuggestions harmonySuggestionsFor(std::span<const BarPtr> bars, const KeyGuess& key, bool sevenths)
{
    return {guessChordsForBars(bars, key, sevenths), suggestProgression(bars, key, sevenths)};
}

HarmonyOpening analyseHarmonyOpening(const Song& song, bool sevenths)
{
    // The analysis works on sounding bars, while the dialog's rows are picked by each bar's own
    // notes.
    const std::vector<BarPtr> bars = soundingBars(song);
    HarmonyOpening opening;
    opening.ergebnis = analyzeHarmony(bars);
    // The first key in the list is the one proposed for, and the constructor selects the same one,
    // so key and proposals match from the start. Without keys the proposals stay empty.
    if (!opening.ergebnis.keys.empty())
        opening.proposals = harmonySuggestionsFor(bars, opening.ergebnis.keys.front(), sevenths);
    opening.zweifel = explainKeyDoubt(opening.ergebnis, bars);
    return opening;
}

HarmonyDialogState::HarmonyDialogState(const Song& song, HarmonyOpening opening, AppSettingsController& settings,
                                       std::unique_ptr<BarPreview> preview)
    : settings_(settings),
      original_(song),
      song_(song),
      ergebnis_(std::move(opening.ergebnis)),
      proposals_(std::move(opening.proposals)),
      zweifel_(std::move(opening.zweifel)),
      preview_(std::move(preview))
{
    if (!ergebnis_.keys.empty())
        tonart_ = ergebnis_.keys.front();
}

HarmonyDialogState::~HarmonyDialogState()
{
    // A running preview is ended with the dialog's state.
    stopPreview();
}

bool HarmonyDialogState::mitNoten()
{
    return withNotesValue();
}

void HarmonyDialogState::setWithNotes(bool value)
{
    withNotesValue() = value;
}

bool HarmonyDialogState::withSevenths() const
{
    return settings_.settings().harmonySevenths;
}

QvStrings HarmonyDialogState::strings() const
{
    return QvStrings(settings_.settings().language);
}

std::vector<int> HarmonyDialogState::zeilenIndizes() const
{
    std::vector<int> textLines;
    for (int i = 0; i < barCount(song_); ++i) {
        const Bar& bar = barAtIndex(song_, i);
        // Rows are the visible bars with a pitched note of their own; uebersprungeneTakte counts
        // the visible rest, so both must use the same tests.
        if (!bar.hidden && hasOwnPitch(bar))
            textLines.push_back(i);
    }
    return textLines;
}

int HarmonyDialogState::uebersprungeneTakte() const
{
    int n = 0;
    for (int i = 0; i < barCount(song_); ++i) {
        const Bar& bar = barAtIndex(song_, i);
        if (!bar.hidden && !hasOwnPitch(bar))
            ++n;
    }
    return n;
}

std::optional<QString> HarmonyDialogState::currentChord(int bar) const
{
    // Reads the chords that sound in the bar, which may differ from those written in it. A
    // temporary bar carries them so that barHasChord can judge them.
    const std::vector<ChordBar>& chords = soundingChordsAt(song_, bar);
    Bar sounding;
    sounding.chordBars = chords;
    if (!barHasChord(sounding))
        return std::nullopt;
    for (const ChordBar& c : chords) {
        if (!isBlankText(c.chord))
            return c.chord;
    }
    return std::nullopt;
}

const ProgressionStep* HarmonyDialogState::stepAt(int bar) const
{
    for (const ProgressionStep& s : proposals_.folge) {
        if (s.barIndex == bar)
            return &s;
    }
    return nullptr;
}

std::optional<QString> HarmonyDialogState::empfehlung(int bar) const
{
    // With the chain on, only the progression's step counts, and a bar without a step gets no
    // recommendation even if it has local guesses. With it off, the first local guess wins.
    if (kette_) {
        if (const ProgressionStep* s = stepAt(bar))
            return s->chord;
        return std::nullopt;
    }
    const auto it = proposals_.akkorde.find(bar);
    if (it == proposals_.akkorde.end() || it->second.empty())
        return std::nullopt;
    return it->second.front().chord;
}

std::vector<ChordGuess> HarmonyDialogState::sortiert(int bar) const
{
    const auto it = proposals_.akkorde.find(bar);
    const std::vector<ChordGuess> g = it == proposals_.akkorde.end() ? std::vector<ChordGuess>{} : it->second;
    const std::optional<QString> r = empfehlung(bar);
    if (!r)
        return g;
    std::vector<ChordGuess> leading;
    std::vector<ChordGuess> rest;
    // Splits the guesses into the recommended chord and the others, keeping their order within
    // each part: for C, F, G with G recommended the result is G, C, F.
    for (const ChordGuess& guess : g)
        (guess.chord == *r ? leading : rest).push_back(guess);
    if (!leading.empty()) {
        leading.insert(leading.end(), rest.begin(), rest.end());
        return leading;
    }
    // The chain may recommend a chord the local guesses lack; it is then put in front with the
    // score of its step, so the recommendation still appears in the row.
    if (const ProgressionStep* s = stepAt(bar)) {
        std::vector<ChordGuess> order{ChordGuess{*r, s->score}};
        order.insert(order.end(), rest.begin(), rest.end());
        return order;
    }
    return g;
}

bool HarmonyDialogState::weichtAb(int bar) const
{
    if (!kette_)
        return false;
    const ProgressionStep* s = stepAt(bar);
    return s && s->differsFromLocal();
}

std::optional<QString> HarmonyDialogState::hoerAkkord(int bar) const
{
    // What to play for a bar: its first sounding chord that is neither blank nor "N.C.", compared
    // without regard to case.
    for (const ChordBar& c : soundingChordsAt(song_, bar)) {
        if (!isBlankText(c.chord) && c.chord.toUpper() != QLatin1StringView("N.C."))
            return c.chord;
    }
    // A bar the user cleared stays without a chord; otherwise the recommendation is heard before
    // it is written.
    if (geleerteTakte_.contains(bar))
        return std::nullopt;
    return empfehlung(bar);
}

QString HarmonyDialogState::tonartName(const KeyGuess& key) const
{
    return strings().keyNameLabel(key.name, settings_.settings().useInternationalNoteNames);
}

HarmonyKeyRow HarmonyDialogState::tonartZeile(int index) const
{
    HarmonyKeyRow row;
    // An index outside the list yields a default row instead of reading past the end.
    if (index < 0 || index >= static_cast<int>(ergebnis_.keys.size()))
        return row;
    const KeyGuess& key = ergebnis_.keys[static_cast<size_t>(index)];
    row.name = tonartName(key);
    row.chosen = tonart_ && tonart_->name == key.name;
    // Maps a correlation from -1 … 1 to a fill of 0 … 1: 0.6 gives 1.6 / 2 = 0.8.
    row.fill = std::clamp((key.correlation + 1.0) / 2.0, 0.0, 1.0);
    if (key.confidence > 0.0)
        row.confidence = strings().harmonyConfidenceWord(key.confidence);
    return row;
}

HarmonyBarRow HarmonyDialogState::taktZeile(int bar) const
{
    HarmonyBarRow row;
    row.bar = bar;
    row.label = strings().harmonyBar(bar + 1);
    row.current = currentChord(bar);
    // The empty mark needs both: the user cleared the bar and no chord sounds in it.
    row.showsEmpty = !row.current && geleerteTakte_.contains(bar);
    row.suggestions = sortiert(bar);
    row.chainDiffers = weichtAb(bar);
    return row;
}

std::vector<HarmonySwitch> HarmonyDialogState::switches() const
{
    const QvStrings s = strings();
    std::vector<HarmonySwitch> list;
    const auto add = [&](const QString& key, QString label, QString hint, bool value) {
        list.push_back({key, std::move(label), std::move(hint), value, offeneHinweise_.contains(key)});
    };
    add(QStringLiteral("kette"), s.harmonyChain(), s.harmonyChainHint(), kette_);
    // The notes switch appears only with a preview, as it affects nothing but playback. The keys
    // added here are the ones toggleSwitch compares with, so change them together.
    if (preview_)
        add(QStringLiteral("noten"), s.harmonyWithNotes(), s.harmonyWithNotesHint(), mitNoten());
    add(QStringLiteral("septimen"), s.harmonySevenths(), s.harmonySeventhsHint(), withSevenths());
    return list;
}

std::optional<QString> HarmonyDialogState::disagreementSentence() const
{
    // There is a disagreement only if melody and chords each yielded a key and the names differ.
    if (!ergebnis_.melodyKey || !ergebnis_.chordsKey || ergebnis_.melodyKey->name == ergebnis_.chordsKey->name)
        return std::nullopt;
    return strings().harmonyDisagree(tonartName(*ergebnis_.melodyKey), tonartName(*ergebnis_.chordsKey));
}

QString HarmonyDialogState::zweifelText(const KeyDoubt& doubt) const
{
    const QvStrings s = strings();
    const bool intl = settings_.settings().useInternationalNoteNames;
    const auto name = [&](const std::optional<QString>& key) {
        return key ? s.keyNameLabel(*key, intl) : QString();
    };
    switch (doubt.kind) {
    case KeyDoubtKind::parallelKeys: return s.harmonyDoubtParallel(name(doubt.keyA), name(doubt.keyB));
    case KeyDoubtKind::oneToneApart:
        return s.harmonyDoubtOneTone(name(doubt.keyA), name(doubt.keyB), doubt.tone.value_or(QString()));
    case KeyDoubtKind::noDominantSeventh: return s.harmonyDoubtNoDominant();
    case KeyDoubtKind::littleMaterial: break;
    }
    return s.harmonyDoubtLittle();
}

std::optional<QString> HarmonyDialogState::skippedSentence() const
{
    const int n = uebersprungeneTakte();
    if (n == 0)
        return std::nullopt;
    return strings().harmonySkippedBars(n);
}

bool HarmonyDialogState::tonartGeaendert() const
{
    // The first key found is preselected, so this can hold before the user has chosen anything.
    return tonart_ && tonart_->name != original_.keyName;
}

std::pair<int, int> HarmonyDialogState::geaenderteAkkorde() const
{
    int written = 0;
    int cleared = 0;
    const int n = std::min(barCount(song_), barCount(original_));
    for (int i = 0; i < n; ++i) {
        const Bar& latest = barAtIndex(song_, i);
        // Both songs start out sharing their bar objects and an edit replaces only the bar
        // concerned, so the same address means an untouched bar and spares the comparison.
        if (&latest == &barAtIndex(original_, i))
            continue;
        // Only start beats and chord texts are compared, so a bar set back to its old chord at the
        // same beat does not count as a change.
        if (chordPairs(latest) == chordPairs(barAtIndex(original_, i)))
            continue;
        (latest.chordBars.empty() ? cleared : written) += 1;
    }
    return {written, cleared};
}

QString HarmonyDialogState::wirkungsSatz() const
{
    const QvStrings s = strings();
    QStringList pieces;
    // The parts are gathered in a fixed order, key, written chords, cleared chords, and only those
    // that apply are named.
    if (tonartGeaendert())
        pieces << s.harmonyPartKey(tonartName(*tonart_));
    const auto [written, cleared] = geaenderteAkkorde();
    if (written > 0)
        pieces << s.harmonyPartChords(written);
    if (cleared > 0)
        pieces << s.harmonyPartCleared(cleared);
    if (pieces.isEmpty())
        return s.harmonyWillWriteNothing();
    return s.harmonyWillWrite(pieces.join(QStringLiteral(", ")));
}

HarmonyMeasures HarmonyDialogState::masse(const TextMetrics& metrics) const
{
    const TextStyle buttonFont{{}, 11.0};
    const TextStyle chordFont{{}, 12.0, 600};
    const TextStyle hintFont{{}, 10.0, 400, true};
    HarmonyMeasures m;
    double w1 = 0.0;
    double w2 = 0.0;
    // The widths come from all proposed bars, so the columns line up across rows. w1 is the widest
    // suggested chord, w2 the widest current one.
    for (const auto& [bar, guesses] : proposals_.akkorde) {
        const std::vector<ChordGuess> liste = sortiert(bar);
        m.columnCount = std::max(m.columnCount, static_cast<int>(liste.size()));
        for (const ChordGuess& g : liste)
            w1 = std::max(w1, metrics.width(g.chord, buttonFont));
        if (const std::optional<QString> current = currentChord(bar))
            w2 = std::max(w2, metrics.width(*current, chordFont));
    }
    // The widest bar label, with the preview button behind it, widens the bar's column.
    const TextStyle barFont{{}, 12.0};
    double w0 = 0.0;
    for (const int bar : zeilenIndizes())
        w0 = std::max(w0, metrics.width(strings().harmonyBar(bar + 1), barFont));
    const double afterLabel = hasPreview() ? kLabelButtonGap + kListenButtonSize + kListenButtonMargin : kListenButtonMargin;
    m.labelColumnWidth = std::max(84.0, std::ceil(w0) + afterLabel);
    const double p = metrics.width(QStringLiteral("100 %"), buttonFont);
    // The current chord's text gets 24 px of room within fixed limits: a width of 40 gives 64, a
    // width of 20 gives 44 and is raised to 52.
    m.chordWidth = std::clamp(w2 + 18.0 + 6.0, 52.0, 120.0);
    // The button must hold the widest chord and the widest percentage side by side, hence both
    // widths plus the padding.
    m.buttonWidth = w1 + 12.0 + p + 20.0;
    // The note is slanted: its last letter leans past its advance, and the list's edge would cut it.
    m.hintWidth = metrics.width(strings().harmonyChainDiffers(), hintFont) + kSlantOverhang;
    // Sums the margins, the columns and one gap of 6 per suggestion button, then keeps the dialog
    // between 600 and 832 wide.
    m.dialogWidth =
        std::clamp(48.0 + m.labelColumnWidth + m.chordWidth + m.columnCount * (6.0 + m.buttonWidth) + m.hintWidth,
                   600.0, 832.0);
    return m;
}

Song HarmonyDialogState::ergebnisSong() const
{
    // The key is added only here; until then song_ keeps its old key fields and only its chords
    // change.
    if (!tonart_)
        return song_;
    return song_.copyWith({.keySigSharps = tonart_->sharps, .keySigFlats = tonart_->flats, .keyName = tonart_->name});
}

void HarmonyDialogState::waehleTonart(int index)
{
    if (index < 0 || index >= static_cast<int>(ergebnis_.keys.size()))
        return;
    tonart_ = ergebnis_.keys[static_cast<size_t>(index)];
    // The old proposals stay in place until the answer for the new key arrives.
    requestProposals();
    notify();
}

void HarmonyDialogState::requestProposals()
{
    if (!tonart_)
        return;
    // A newer request replaces a pending one, and its higher serial makes the late answer to the
    // old one recognisable. The request holds its own bars, key and sevenths choice, so later
    // edits do not alter it.
    request_ = HarmonySuggestionRequest{++serial_, soundingBars(song_), *tonart_, withSevenths()};
}

bool HarmonyDialogState::takeProposals(int serial, HarmonySuggestions proposals)
{
    // Only the answer to the latest request is taken: with serial 3 pending, a result for 2 is
    // dropped and the request stays open. The return value tells whether it was used.
    if (!request_ || request_->serial != serial)
        return false;
    request_.reset();
    proposals_ = std::move(proposals);
    notify();
    return true;
}

void HarmonyDialogState::toggleSwitch(const QString& key)
{
    if (key == QLatin1StringView("kette")) {
        kette_ = !kette_;
    } else if (key == QLatin1StringView("noten")) {
        setWithNotes(!mitNoten());
    } else if (key == QLatin1StringView("septimen")) {
        // The setting is written first, because requestProposals reads it back for the new
        // request.
        settings_.setHarmonySevenths(!withSevenths());
        requestProposals();
    } else {
        // An unknown key changes nothing and so does not notify.
        return;
    }
    notify();
}

void HarmonyDialogState::toggleHint(const QString& key)
{
    // erase returns how many entries it removed, so a closed hint gives 0 and is opened, while an
    // open one is closed.
    if (!offeneHinweise_.erase(key))
        offeneHinweise_.insert(key);
    notify();
}

// Writes one chord over the whole bar, replacing its chords, without notifying, so that
// fuelleLeere can fill many bars and report once. Callers must notify themselves.
void HarmonyDialogState::setWithoutNotice(int bar, const QString& chord)
{
    if (!inSong(song_, bar))
        return;
    // A bar given a chord no longer counts as cleared by the user.
    geleerteTakte_.erase(bar);
    ChordBar c;
    c.startBeat = 0.0;
    c.lengthBeats = barLengthInBeatsAt(song_, bar);
    c.chord = chord;
    const BarPtr alt = song_.bars[static_cast<size_t>(bar)];
    // The repeat rules are given the bar before and after the edit; bars are shared and immutable,
    // so the change goes into a copy.
    const BarPtr neu = applyBarRepeatRules(std::make_shared<const Bar>(alt->copyWith({.chordBars = std::vector{c}})), alt);
    std::vector<BarPtr> bars = song_.bars.toVector();
    bars[static_cast<size_t>(bar)] = neu;
    song_ = song_.copyWith({.bars = std::move(bars)});
}

void HarmonyDialogState::setzeAkkord(int bar, const QString& chord)
{
    setWithoutNotice(bar, chord);
    notify();
}

void HarmonyDialogState::chooseProposal(int bar, const QString& chord)
{
    setWithoutNotice(bar, chord);
    notify();
    // The preview comes after the song is updated and observers are told, so it sounds against the
    // new state.
    hoere(bar, chord);
}

void HarmonyDialogState::leereAkkord(int bar)
{
    if (!inSong(song_, bar))
        return;
    // Remembers that the emptiness is wanted: hoerAkkord then plays no recommendation for this
    // bar, and fuelleLeere leaves it alone until a chord is set again.
    geleerteTakte_.insert(bar);
    std::vector<BarPtr> bars = song_.bars.toVector();
    bars[static_cast<size_t>(bar)] =
        std::make_shared<const Bar>(bars[static_cast<size_t>(bar)]->copyWith({.chordBars = std::vector<ChordBar>{}}));
    song_ = song_.copyWith({.bars = std::move(bars)});
    notify();
    hoere(bar, std::nullopt);
}

void HarmonyDialogState::hoere(int bar, const std::optional<QString>& chord)
{
    if (!preview_ || bar < 0 || bar >= barCount(song_))
        return;
    // The notes come from the sounding bars rather than the written ones.
    const std::vector<BarPtr> sounding = soundingBars(song_);
    std::vector<Note> noten;
    if (mitNoten())
        noten = sounding[static_cast<size_t>(bar)]->notes;
    // Without a chord and without notes this only ends the preview before.
    preview_->play(song_.tempoBpm, chord, noten, barLengthInBeatsAt(song_, bar));
}

void HarmonyDialogState::playBar(int bar)
{
    hoere(bar, hoerAkkord(bar));
}

void HarmonyDialogState::stopPreview()
{
    if (preview_)
        preview_->stop();
}

void HarmonyDialogState::fuelleLeere()
{
    // While a request is open the proposals belong to an earlier choice of key or sevenths, so
    // nothing is filled from them.
    if (request_)
        return;
    bool changed = false;
    for (const auto& [bar, guesses] : proposals_.akkorde) {
        if (!inSong(song_, bar))
            continue;
        const Bar& b = barAtIndex(song_, bar);
        // Only bars that are really open are filled: a repeat bar, a bar the user cleared, one
        // with a chord and one without guesses keep what they have.
        if (b.repeatPrevBar || geleerteTakte_.contains(bar) || barHasChord(b) || guesses.empty())
            continue;
        const std::optional<QString> r = empfehlung(bar);
        if (!r)
            continue;
        // This replaces song_, so the reference b must not be used after it. The proposals being
        // iterated are not touched.
        setWithoutNotice(bar, *r);
        changed = true;
    }
    // One notification covers all filled bars, and none is sent if there was nothing to fill.
    if (changed)
        notify();
}
