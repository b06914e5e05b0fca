/*
 * Turns what the song header's controls deliver into changes of one held song. Every edit works
 * out its values from the held song, builds a changed copy and passes it to apply, the one place
 * after construction where the song is replaced, the change counter raised and the listener told.
 * The counter ties later steps to earlier ones: an answer to the cut question and a run of
 * transposition clicks are good only while it has not moved. The key mode is held beside the song,
 * so edits that change it set it before apply, and the listener finds both in step.
 */
#include "shell/dialogs/header_settings.h"

#include "i18n/qv_strings.h"
#include "model/edits/song_normalize.h"
#include "model/transpose.h"
#include "model/value_ranges.h"
#include "model/vrn_file.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

// Ignores case, so "a-Moll" and "a-moll" both count as minor; an empty or unknown name counts as
// major.
bool minorKeyName(const QString& keyName)
{
    return keyName.toLower().contains(QStringLiteral("moll"));
}

} // namespace

// Built at the first call and kept for the program's life, so references to its entries stay
// valid. At most one of sharps and flats is above 0 in an entry. The names are German: H-Dur with
// five sharps is B major, B-Dur with two flats is B flat major. The first entry is also the
// fallback for names not found.
const std::array<HeaderKeyEntry, 15>& headerKeyTable()
{
    static const std::array<HeaderKeyEntry, 15> table{{
        {QStringLiteral("C-Dur"), QStringLiteral("a-Moll"), 0, 0},
        {QStringLiteral("G-Dur"), QStringLiteral("e-Moll"), 1, 0},
        {QStringLiteral("D-Dur"), QStringLiteral("h-Moll"), 2, 0},
        {QStringLiteral("A-Dur"), QStringLiteral("fis-Moll"), 3, 0},
        {QStringLiteral("E-Dur"), QStringLiteral("cis-Moll"), 4, 0},
        {QStringLiteral("H-Dur"), QStringLiteral("gis-Moll"), 5, 0},
        {QStringLiteral("Fis-Dur"), QStringLiteral("dis-Moll"), 6, 0},
        {QStringLiteral("Cis-Dur"), QStringLiteral("ais-Moll"), 7, 0},
        {QStringLiteral("F-Dur"), QStringLiteral("d-Moll"), 0, 1},
        {QStringLiteral("B-Dur"), QStringLiteral("g-Moll"), 0, 2},
        {QStringLiteral("Es-Dur"), QStringLiteral("c-Moll"), 0, 3},
        {QStringLiteral("As-Dur"), QStringLiteral("f-Moll"), 0, 4},
        {QStringLiteral("Des-Dur"), QStringLiteral("b-Moll"), 0, 5},
        {QStringLiteral("Ges-Dur"), QStringLiteral("es-Moll"), 0, 6},
        {QStringLiteral("Ces-Dur"), QStringLiteral("as-Moll"), 0, 7},
    }};
    return table;
}

const QStringList& headerPlayStylePresets()
{
    static const QStringList presets{
        QStringLiteral("Afro"),      QStringLiteral("Ballad"),       QStringLiteral("Bebop"),
        QStringLiteral("Blues"),     QStringLiteral("Bossa Nova"),   QStringLiteral("Country"),
        QStringLiteral("Funk"),      QStringLiteral("Gospel"),       QStringLiteral("Jazz Waltz"),
        QStringLiteral("Latin"),     QStringLiteral("Medium Swing"), QStringLiteral("Pop"),
        QStringLiteral("Reggae"),    QStringLiteral("Rock"),         QStringLiteral("Samba"),
        QStringLiteral("Shuffle"),   QStringLiteral("Swing"),        QStringLiteral("Up Swing"),
    };
    return presets;
}

HeaderSettingsDialogState::HeaderSettingsDialogState(Song song, std::function<void(const Song&)> onChanged,
                                                     TimeSigCutQuestion askCut)
    : song_(std::move(song)), isMinor_(minorKeyName(song_.keyName)), onChanged_(std::move(onChanged)),
      askCut_(std::move(askCut))
{
}

std::optional<QString> HeaderSettingsDialogState::partLabel() const
{
    return transposeBadgeLabel(song_.transpose);
}

// Compares both names whatever the mode, so the result does not depend on isMinor_.
const HeaderKeyEntry& HeaderSettingsDialogState::matchedKey() const
{
    const auto& table = headerKeyTable();
    const auto it = std::find_if(table.begin(), table.end(), [&](const HeaderKeyEntry& e) {
        return e.major == song_.keyName || e.minor == song_.keyName;
    });
    return it == table.end() ? table.front() : *it;
}

QString HeaderSettingsDialogState::entryName(const HeaderKeyEntry& entry) const
{
    return isMinor_ ? entry.minor : entry.major;
}

QString HeaderSettingsDialogState::keyLabel(const HeaderKeyEntry& entry, const QvStrings& strings,
                                            bool useInternationalNoteNames) const
{
    QString label = strings.keyNameLabel(entryName(entry), useInternationalNoteNames);
    // With neither sharps nor flats, as for C-Dur and a-Moll, the label stays the bare name.
    if (entry.sharps > 0)
        label += QStringLiteral("  (%1♯)").arg(entry.sharps);
    else if (entry.flats > 0)
        label += QStringLiteral("  (%1♭)").arg(entry.flats);
    return label;
}

QString HeaderSettingsDialogState::text(HeaderTextField field) const
{
    switch (field) {
    case HeaderTextField::title: return song_.title;
    case HeaderTextField::composer: return song_.composer;
    case HeaderTextField::playStyle: return song_.playStyle;
    }
    return {};
}

// The comparison is exact, case included: "swing" is not the preset "Swing" and gives none, as an
// empty style does.
std::optional<QString> HeaderSettingsDialogState::playStylePreset() const
{
    if (headerPlayStylePresets().contains(song_.playStyle))
        return song_.playStyle;
    return std::nullopt;
}

qsizetype headerTextBound(HeaderTextField field)
{
    switch (field) {
    case HeaderTextField::title: return VrnTextBounds::kTitle;
    case HeaderTextField::composer: return VrnTextBounds::kComposer;
    case HeaderTextField::playStyle: return VrnTextBounds::kPlayStyle;
    }
    return 0;
}

void HeaderSettingsDialogState::commitText(HeaderTextField field, const QString& typed)
{
    const QString kept = boundedSongText(typed, headerTextBound(field));
    // Compared after the cut, so typing past the bound of a text that already fills it reports
    // nothing.
    if (kept == text(field))
        return;
    Song::Patch patch;
    switch (field) {
    case HeaderTextField::title: patch.title = kept; break;
    case HeaderTextField::composer: patch.composer = kept; break;
    case HeaderTextField::playStyle: patch.playStyle = kept; break;
    }
    apply(song_.copyWith(patch));
}

QString HeaderSettingsDialogState::commitTempo(const QString& typed)
{
    // Leading zeros stay out of the captured digits, so they do not count towards the length test
    // below: "0000090" gives "90", while "000" still leaves one "0".
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)0*(\\d+)$"));
    const QRegularExpressionMatch m = decimal.match(typed.trimmed());
    if (!m.hasMatch())
        return QString::number(song_.tempoBpm);
    // Digits beyond what an int holds are still a number, only far out of range.
    const bool negative = m.captured(1) == u'-';
    const QString digits = m.captured(2);
    int bpm = 0;
    // Up to six digits, at most 999999, convert without overflow and are then held to the range.
    // Longer ones skip the conversion and go to the bound on their sign's side: "1234567" gives
    // the highest tempo, "-1234567" the lowest.
    if (digits.size() > 6)
        bpm = negative ? VrnValueRanges::kMinTempoBpm : VrnValueRanges::kMaxTempoBpm;
    else
        bpm = heldTempoBpm((negative ? -1 : 1) * digits.toInt());
    if (bpm != song_.tempoBpm)
        apply(song_.copyWith({.tempoBpm = bpm}));
    return QString::number(bpm);
}

void HeaderSettingsDialogState::choosePlayStyle(const std::optional<QString>& preset)
{
    apply(song_.copyWith({.playStyle = preset.value_or(QString())}));
}

void HeaderSettingsDialogState::chooseFeel(SongFeel feel)
{
    apply(song_.copyWith({.feel = feel}));
}

void HeaderSettingsDialogState::chooseClef(Clef clef)
{
    apply(song_.copyWith({.clef = clef}));
}

// The name is looked up in the current mode only: in minor, "h-Moll" sets two sharps, but in major
// it matches nothing and falls back to C-Dur.
void HeaderSettingsDialogState::selectKey(const QString& name)
{
    const auto& table = headerKeyTable();
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const HeaderKeyEntry& e) { return entryName(e) == name; });
    const HeaderKeyEntry& entry = it == table.end() ? table.front() : *it;
    apply(song_.copyWith({.keySigSharps = entry.sharps, .keySigFlats = entry.flats, .keyName = entryName(entry)}));
}

void HeaderSettingsDialogState::setKeyMode(bool minor)
{
    if (minor == isMinor_)
        return;
    const HeaderKeyEntry entry = matchedKey();
    // Flipped before entryName is called, which then gives the other name of the same entry: G-Dur
    // becomes e-Moll and the one sharp stays.
    isMinor_ = minor;
    apply(song_.copyWith({.keySigSharps = entry.sharps, .keySigFlats = entry.flats, .keyName = entryName(entry)}));
}

void HeaderSettingsDialogState::stepNumerator(int direction)
{
    setTimeSig({steppedTimeSigNumerator(song_.timeSigNumerator, direction), song_.timeSigDenominator});
}

void HeaderSettingsDialogState::stepDenominator(int direction)
{
    setTimeSig({song_.timeSigNumerator, steppedTimeSigDenominator(song_.timeSigDenominator, direction)});
}

void HeaderSettingsDialogState::setTimeSig(TimeSig sig)
{
    const std::vector<bar_form::TimeSigOverflow> overflow = bar_form::headerTimeSigOverflow(song_, sig);
    if (overflow.empty()) {
        apply(song_.copyWith({.timeSigNumerator = sig.num, .timeSigDenominator = sig.den}));
        return;
    }
    // The dialog applies every step at once, so a step that would cut notes or chords waits for the
    // musician's word, as a signature set from a bar does; without a way to ask, nothing is cut.
    if (!askCut_)
        return;
    // The answer may come after this object is gone, so the callback holds a weak pointer and
    // tests it before it reads applied_. The counter is noted as well: if two steps are asked
    // about the same song and both get a yes, the first raises it and the second is dropped.
    const std::weak_ptr<int> alive = alive_;
    const int asked = applied_;
    askCut_(overflow).then([this, alive, asked, sig](bool cut) {
        if (!cut || alive.expired() || applied_ != asked)
            return;
        // The unchanged counter means song_ is still the song whose overflow was shown.
        apply(song_normalize::normalizeSong(bar_form::withHeaderTimeSig(song_, sig)));
    });
}

bool HeaderSettingsDialogState::transposeBy(int semitones)
{
    if (!transposable(song_, semitones))
        return false;
    // The last click's own result is handed on only if nothing was applied since; otherwise the
    // run gets a fresh copy of the held song. steppedAt_ starts at -1, which applied_ never
    // equals, so the empty stepped_ is not used on the first click.
    const SongPtr current = steppedAt_ == applied_ ? stepped_ : std::make_shared<const Song>(song_);
    const SongPtr moved = transposeRun_.step(current, semitones);
    isMinor_ = minorKeyName(moved->keyName);
    apply(*moved);
    stepped_ = moved;
    // Noted after apply, which raises the counter: a click that finds it at 4 records 5, and a
    // tempo edit then makes it 6, so the next click starts from a copy.
    steppedAt_ = applied_;
    return true;
}

// The song and the counter are updated before the call, so a listener that reads the state sees
// the new song.
void HeaderSettingsDialogState::apply(Song song)
{
    song_ = std::move(song);
    ++applied_;
    if (onChanged_)
        onChanged_(song_);
}
