#pragma once

#include "base/pending.h"
#include "model/bar_timing.h"
#include "model/edits/bar_form_edits.h"
#include "model/song.h"
#include "model/transpose.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QvStrings;

// One key of the song header's key list: the German names of the major key and of its relative
// minor, and their signature.
struct HeaderKeyEntry {
    QString major;
    QString minor;
    int sharps = 0;
    int flats = 0;
};

// The fifteen keys in list order: C, the sharp keys up to seven sharps, then the flat keys up to
// seven flats.
const std::array<HeaderKeyEntry, 15>& headerKeyTable();

// The style presets of the song header, in list order; the same in every language.
const QStringList& headerPlayStylePresets();

// The free-text fields of the song header.
enum class HeaderTextField { title, composer, playStyle };
// The longest text the field takes: what the song file keeps of it.
qsizetype headerTextBound(HeaderTextField field);

// Asks whether what no longer fits the shorter bars may be cut: true to cut, false to leave the song
// as it is.
using TimeSigCutQuestion = std::function<Pending<bool>(const std::vector<bar_form::TimeSigOverflow>&)>;

// The song header dialog without its views: the dialog's own copy of the song and the key mode, and
// every edit the dialog's controls make. Each edit ends in apply, which takes the new song and then
// hands it to onChanged; the caller's song is never touched. A time signature that would cut what
// the bars hold asks askCut first and is applied, with the bars cut, only on its yes; without askCut
// such a step changes nothing.
class HeaderSettingsDialogState {
public:
    HeaderSettingsDialogState(Song song, std::function<void(const Song&)> onChanged,
                              TimeSigCutQuestion askCut = nullptr);

    const Song& song() const { return song_; }
    bool isMinor() const { return isMinor_; }

    // While the song carries a part (a transposition), the key follows it and cannot be chosen.
    bool keyLocked() const { return song_.transpose != 0; }
    // The part's badge label, shown as a row of its own; none at concert pitch.
    std::optional<QString> partLabel() const;

    // The entry whose major or minor name is the song's key name; the first entry when none is.
    const HeaderKeyEntry& matchedKey() const;
    // The entry's name in the current mode.
    QString entryName(const HeaderKeyEntry& entry) const;
    // "D major  (2♯)": the localised name in the current mode with the signature after two blanks.
    QString keyLabel(const HeaderKeyEntry& entry, const QvStrings& strings, bool useInternationalNoteNames) const;

    // The text of a free-text field as the song has it.
    QString text(HeaderTextField field) const;
    // The song's style when it is one of the presets, else none.
    std::optional<QString> playStylePreset() const;

    // A field committed with the text as typed (not trimmed, cut to its bound); reports only a real
    // change.
    void commitText(HeaderTextField field, const QString& typed);
    // The tempo field committed: a decimal integer is held to 20..400 and reported when it differs
    // from the song's tempo; any other text is dropped. Returns the text the field shows afterwards.
    QString commitTempo(const QString& typed);
    // A preset chosen from the style list; none clears the style.
    void choosePlayStyle(const std::optional<QString>& preset);
    // A list choice is applied even when it equals the current value.
    void chooseFeel(SongFeel feel);
    void chooseClef(Clef clef);
    // A key chosen from the list (a name in the current mode).
    void selectKey(const QString& name);
    // The other segment of the major/minor toggle: the relative key of the matched entry.
    void setKeyMode(bool minor);
    // One press of a time signature arrow (+1 up, −1 down); applied even at a bound. A signature that
    // shortens bars below what they hold is applied only once askCut agreed to cut.
    void stepNumerator(int direction);
    void stepDenominator(int direction);
    // The whole content moved by semitones; the part stays. Refused as a whole, with nothing
    // changed or reported, when a pitched note would leave MIDI's keys: then false.
    bool transposeBy(int semitones);

private:
    void apply(Song song);
    void setTimeSig(TimeSig sig);

    Song song_;
    bool isMinor_ = false;
    std::function<void(const Song&)> onChanged_;
    TimeSigCutQuestion askCut_;
    // Counts the songs applied: an answer to the cut question counts only for the song it was asked
    // about.
    int applied_ = 0;
    // Gone with the state: an answer that comes after the dialog closed changes nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // The transposition stepper's clicks in a row, so that clicks there and back give the song back as
    // it was: the song the last click gave, while no other edit came after it (applied_ as it left it).
    TranspositionRun transposeRun_;
    SongPtr stepped_;
    int steppedAt_ = -1;
};
