#include "shell/analysis/harmony_analysis_dialog.h"

#include "audio/bar_preview.h"
#include "base/text_metrics.h"
#include "model/bar_timing.h"
#include "settings/app_settings_controller.h"

#include <QStringList>

#include <algorithm>

namespace {

bool hatEigeneTonhoehe(const Bar& bar)
{
    return std::any_of(bar.notes.begin(), bar.notes.end(),
                       [](const Note& n) { return !n.isRest && n.pitchMidi.has_value(); });
}

// The (start beat, chord text) pairs of a bar's own chords, in order.
std::vector<std::pair<double, QString>> akkordPaare(const Bar& bar)
{
    std::vector<std::pair<double, QString>> paare;
    paare.reserve(bar.chordBars.size());
    for (const ChordBar& c : bar.chordBars)
        paare.emplace_back(c.startBeat, c.chord);
    return paare;
}

bool& mitNotenWert()
{
    // The start value is ours to choose: the preview is there to hear whether a chord fits the tune,
    // so the tune plays along until the user says otherwise.
    static bool wert = true;
    return wert;
}

} // namespace

HarmonySuggestions harmonySuggestionsFor(std::span<const BarPtr> bars, const KeyGuess& key, bool sevenths)
{
    return {guessChordsForBars(bars, key, sevenths), suggestProgression(bars, key, sevenths)};
}

HarmonyOpening analyseHarmonyOpening(const Song& song, bool sevenths)
{
    const std::vector<BarPtr> bars = soundingBars(song);
    HarmonyOpening opening;
    opening.ergebnis = analyzeHarmony(bars);
    if (!opening.ergebnis.keys.empty())
        opening.vorschlaege = harmonySuggestionsFor(bars, opening.ergebnis.keys.front(), sevenths);
    opening.zweifel = explainKeyDoubt(opening.ergebnis, bars);
    return opening;
}

HarmonyDialogState::HarmonyDialogState(const Song& song, HarmonyOpening opening, AppSettingsController& settings,
                                       std::unique_ptr<BarPreview> preview)
    : settings_(settings),
      original_(song),
      song_(song),
      ergebnis_(std::move(opening.ergebnis)),
      vorschlaege_(std::move(opening.vorschlaege)),
      zweifel_(std::move(opening.zweifel)),
      preview_(std::move(preview))
{
    if (!ergebnis_.keys.empty())
        tonart_ = ergebnis_.keys.front();
}

HarmonyDialogState::~HarmonyDialogState()
{
    stoppeVorschau();
}

bool HarmonyDialogState::mitNoten()
{
    return mitNotenWert();
}

void HarmonyDialogState::setMitNoten(bool value)
{
    mitNotenWert() = value;
}

bool HarmonyDialogState::septimen() const
{
    return settings_.settings().harmonySevenths;
}

QvStrings HarmonyDialogState::strings() const
{
    return QvStrings(settings_.settings().language);
}

std::vector<int> HarmonyDialogState::zeilenIndizes() const
{
    std::vector<int> zeilen;
    for (int i = 0; i < barCount(song_); ++i) {
        const Bar& bar = barAtIndex(song_, i);
        if (!bar.hidden && hatEigeneTonhoehe(bar))
            zeilen.push_back(i);
    }
    return zeilen;
}

int HarmonyDialogState::uebersprungeneTakte() const
{
    int n = 0;
    for (int i = 0; i < barCount(song_); ++i) {
        const Bar& bar = barAtIndex(song_, i);
        if (!bar.hidden && !hatEigeneTonhoehe(bar))
            ++n;
    }
    return n;
}

std::optional<QString> HarmonyDialogState::aktuellerAkkord(int bar) const
{
    const std::vector<ChordBar>& chords = soundingChordsAt(song_, bar);
    Bar klingend;
    klingend.chordBars = chords;
    if (!barHasChord(klingend))
        return std::nullopt;
    for (const ChordBar& c : chords) {
        if (!isBlankText(c.chord))
            return c.chord;
    }
    return std::nullopt;
}

const ProgressionStep* HarmonyDialogState::schritt(int bar) const
{
    for (const ProgressionStep& s : vorschlaege_.folge) {
        if (s.barIndex == bar)
            return &s;
    }
    return nullptr;
}

std::optional<QString> HarmonyDialogState::empfehlung(int bar) const
{
    if (kette_) {
        if (const ProgressionStep* s = schritt(bar))
            return s->chord;
        return std::nullopt;
    }
    const auto it = vorschlaege_.akkorde.find(bar);
    if (it == vorschlaege_.akkorde.end() || it->second.empty())
        return std::nullopt;
    return it->second.front().chord;
}

std::vector<ChordGuess> HarmonyDialogState::sortiert(int bar) const
{
    const auto it = vorschlaege_.akkorde.find(bar);
    const std::vector<ChordGuess> g = it == vorschlaege_.akkorde.end() ? std::vector<ChordGuess>{} : it->second;
    const std::optional<QString> r = empfehlung(bar);
    if (!r)
        return g;
    std::vector<ChordGuess> vorne;
    std::vector<ChordGuess> rest;
    for (const ChordGuess& guess : g)
        (guess.chord == *r ? vorne : rest).push_back(guess);
    if (!vorne.empty()) {
        vorne.insert(vorne.end(), rest.begin(), rest.end());
        return vorne;
    }
    if (const ProgressionStep* s = schritt(bar)) {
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
    const ProgressionStep* s = schritt(bar);
    return s && s->differsFromLocal();
}

std::optional<QString> HarmonyDialogState::hoerAkkord(int bar) const
{
    for (const ChordBar& c : soundingChordsAt(song_, bar)) {
        if (!isBlankText(c.chord) && c.chord.toUpper() != QLatin1StringView("N.C."))
            return c.chord;
    }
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
    if (index < 0 || index >= static_cast<int>(ergebnis_.keys.size()))
        return row;
    const KeyGuess& key = ergebnis_.keys[static_cast<size_t>(index)];
    row.name = tonartName(key);
    row.chosen = tonart_ && tonart_->name == key.name;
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
    row.current = aktuellerAkkord(bar);
    row.showsEmpty = !row.current && geleerteTakte_.contains(bar);
    row.suggestions = sortiert(bar);
    row.chainDiffers = weichtAb(bar);
    return row;
}

std::vector<HarmonySwitch> HarmonyDialogState::schalter() const
{
    const QvStrings s = strings();
    std::vector<HarmonySwitch> list;
    const auto add = [&](const QString& key, QString label, QString hint, bool value) {
        list.push_back({key, std::move(label), std::move(hint), value, offeneHinweise_.contains(key)});
    };
    add(QStringLiteral("kette"), s.harmonyChain(), s.harmonyChainHint(), kette_);
    if (preview_)
        add(QStringLiteral("noten"), s.harmonyWithNotes(), s.harmonyWithNotesHint(), mitNoten());
    add(QStringLiteral("septimen"), s.harmonySevenths(), s.harmonySeventhsHint(), septimen());
    return list;
}

std::optional<QString> HarmonyDialogState::abweichungsSatz() const
{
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

std::optional<QString> HarmonyDialogState::uebersprungenSatz() const
{
    const int n = uebersprungeneTakte();
    if (n == 0)
        return std::nullopt;
    return strings().harmonySkippedBars(n);
}

bool HarmonyDialogState::tonartGeaendert() const
{
    return tonart_ && tonart_->name != original_.keyName;
}

std::pair<int, int> HarmonyDialogState::geaenderteAkkorde() const
{
    int geschrieben = 0;
    int geleert = 0;
    const int n = std::min(barCount(song_), barCount(original_));
    for (int i = 0; i < n; ++i) {
        const Bar& jetzt = barAtIndex(song_, i);
        if (&jetzt == &barAtIndex(original_, i))
            continue;
        if (akkordPaare(jetzt) == akkordPaare(barAtIndex(original_, i)))
            continue;
        (jetzt.chordBars.empty() ? geleert : geschrieben) += 1;
    }
    return {geschrieben, geleert};
}

QString HarmonyDialogState::wirkungsSatz() const
{
    const QvStrings s = strings();
    QStringList teile;
    if (tonartGeaendert())
        teile << s.harmonyPartKey(tonartName(*tonart_));
    const auto [geschrieben, geleert] = geaenderteAkkorde();
    if (geschrieben > 0)
        teile << s.harmonyPartChords(geschrieben);
    if (geleert > 0)
        teile << s.harmonyPartCleared(geleert);
    if (teile.isEmpty())
        return s.harmonyWillWriteNothing();
    return s.harmonyWillWrite(teile.join(QStringLiteral(", ")));
}

HarmonyMasse HarmonyDialogState::masse(const TextMetrics& metrics) const
{
    const TextStyle knopfSchrift{{}, 11.0};
    const TextStyle akkordSchrift{{}, 12.0, 600};
    const TextStyle hinweisSchrift{{}, 10.0, 400, true};
    HarmonyMasse m;
    double w1 = 0.0;
    double w2 = 0.0;
    for (const auto& [bar, guesses] : vorschlaege_.akkorde) {
        const std::vector<ChordGuess> liste = sortiert(bar);
        m.spalten = std::max(m.spalten, static_cast<int>(liste.size()));
        for (const ChordGuess& g : liste)
            w1 = std::max(w1, metrics.width(g.chord, knopfSchrift));
        if (const std::optional<QString> current = aktuellerAkkord(bar))
            w2 = std::max(w2, metrics.width(*current, akkordSchrift));
    }
    // The widest bar label, with the preview button behind it, widens the bar's column.
    const TextStyle taktSchrift{{}, 12.0};
    double w0 = 0.0;
    for (const int bar : zeilenIndizes())
        w0 = std::max(w0, metrics.width(strings().harmonyBar(bar + 1), taktSchrift));
    const double hinterLabel = hatVorschau() ? kLabelKnopfAbstand + kHoerKnopf + kHoerKnopfRand : kHoerKnopfRand;
    m.labelBreite = std::max(84.0, std::ceil(w0) + hinterLabel);
    const double p = metrics.width(QStringLiteral("100 %"), knopfSchrift);
    m.akkordBreite = std::clamp(w2 + 18.0 + 6.0, 52.0, 120.0);
    m.knopfBreite = w1 + 12.0 + p + 20.0;
    // The note is slanted: its last letter leans past its advance, and the list's edge would cut it.
    m.hinweisBreite = metrics.width(strings().harmonyChainDiffers(), hinweisSchrift) + kSchraegUeberhang;
    m.dialogBreite =
        std::clamp(48.0 + m.labelBreite + m.akkordBreite + m.spalten * (6.0 + m.knopfBreite) + m.hinweisBreite,
                   600.0, 832.0);
    return m;
}

Song HarmonyDialogState::ergebnisSong() const
{
    if (!tonart_)
        return song_;
    return song_.copyWith({.keySigSharps = tonart_->sharps, .keySigFlats = tonart_->flats, .keyName = tonart_->name});
}

void HarmonyDialogState::waehleTonart(int index)
{
    if (index < 0 || index >= static_cast<int>(ergebnis_.keys.size()))
        return;
    tonart_ = ergebnis_.keys[static_cast<size_t>(index)];
    frageVorschlaege();
    notify();
}

void HarmonyDialogState::frageVorschlaege()
{
    if (!tonart_)
        return;
    anfrage_ = HarmonySuggestionRequest{++serial_, soundingBars(song_), *tonart_, septimen()};
}

bool HarmonyDialogState::nimmVorschlaege(int serial, HarmonySuggestions vorschlaege)
{
    if (!anfrage_ || anfrage_->serial != serial)
        return false;
    anfrage_.reset();
    vorschlaege_ = std::move(vorschlaege);
    notify();
    return true;
}

void HarmonyDialogState::schalte(const QString& key)
{
    if (key == QLatin1StringView("kette")) {
        kette_ = !kette_;
    } else if (key == QLatin1StringView("noten")) {
        setMitNoten(!mitNoten());
    } else if (key == QLatin1StringView("septimen")) {
        settings_.setHarmonySevenths(!septimen());
        frageVorschlaege();
    } else {
        return;
    }
    notify();
}

void HarmonyDialogState::klappeHinweis(const QString& key)
{
    if (!offeneHinweise_.erase(key))
        offeneHinweise_.insert(key);
    notify();
}

void HarmonyDialogState::setzeOhneMeldung(int bar, const QString& chord)
{
    if (!inSong(song_, bar))
        return;
    geleerteTakte_.erase(bar);
    ChordBar c;
    c.startBeat = 0.0;
    c.lengthBeats = barLengthInBeatsAt(song_, bar);
    c.chord = chord;
    const BarPtr alt = song_.bars[static_cast<size_t>(bar)];
    const BarPtr neu = applyBarRepeatRules(std::make_shared<const Bar>(alt->copyWith({.chordBars = std::vector{c}})), alt);
    std::vector<BarPtr> bars = song_.bars.toVector();
    bars[static_cast<size_t>(bar)] = neu;
    song_ = song_.copyWith({.bars = std::move(bars)});
}

void HarmonyDialogState::setzeAkkord(int bar, const QString& chord)
{
    setzeOhneMeldung(bar, chord);
    notify();
}

void HarmonyDialogState::waehleVorschlag(int bar, const QString& chord)
{
    setzeOhneMeldung(bar, chord);
    notify();
    hoere(bar, chord);
}

void HarmonyDialogState::leereAkkord(int bar)
{
    if (!inSong(song_, bar))
        return;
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
    const std::vector<BarPtr> klingend = soundingBars(song_);
    std::vector<Note> noten;
    if (mitNoten())
        noten = klingend[static_cast<size_t>(bar)]->notes;
    // Without a chord and without notes this only ends the preview before.
    preview_->play(song_.tempoBpm, chord, noten, barLengthInBeatsAt(song_, bar));
}

void HarmonyDialogState::hoereTakt(int bar)
{
    hoere(bar, hoerAkkord(bar));
}

void HarmonyDialogState::stoppeVorschau()
{
    if (preview_)
        preview_->stop();
}

void HarmonyDialogState::fuelleLeere()
{
    if (anfrage_)
        return;
    bool geaendert = false;
    for (const auto& [bar, guesses] : vorschlaege_.akkorde) {
        if (!inSong(song_, bar))
            continue;
        const Bar& b = barAtIndex(song_, bar);
        if (b.repeatPrevBar || geleerteTakte_.contains(bar) || barHasChord(b) || guesses.empty())
            continue;
        const std::optional<QString> r = empfehlung(bar);
        if (!r)
            continue;
        setzeOhneMeldung(bar, *r);
        geaendert = true;
    }
    if (geaendert)
        notify();
}
