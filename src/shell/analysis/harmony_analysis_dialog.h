#pragma once

#include "base/observable.h"
#include "i18n/qv_strings.h"
#include "model/harmony_key.h"
#include "model/harmony_progression.h"
#include "model/song.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

class AppSettingsController;
class BarPreview;
class TextMetrics;

// The harmony analysis dialog without its widgets: the analysis of the song it was opened on, the
// working copy that the user's chord edits change, and everything the dialog shows and writes.

// The chord suggestions of one key: per bar its best chords, and the progression through the bars.
struct HarmonySuggestions {
    std::map<int, std::vector<ChordGuess>> akkorde;
    std::vector<ProgressionStep> folge;
};

HarmonySuggestions harmonySuggestionsFor(std::span<const BarPtr> bars, const KeyGuess& key, bool sevenths);

// What the dialog computes once when it opens: the key candidates with the doubts about them and the
// suggestions for the first candidate. A pure function of its arguments, so it may run off the
// interface thread.
struct HarmonyOpening {
    HarmonyResult ergebnis;
    std::vector<KeyDoubt> zweifel;
    HarmonySuggestions proposals;
};

HarmonyOpening analyseHarmonyOpening(const Song& song, bool sevenths);

// The suggestions wanted after the key or the sevenths changed; the answer is handed back with its
// serial, and only the latest request's answer is taken.
struct HarmonySuggestionRequest {
    int serial = 0;
    std::vector<BarPtr> bars;
    KeyGuess key;
    bool sevenths = false;
};

// One key candidate's row.
struct HarmonyKeyRow {
    QString name;        // display name
    bool chosen = false;
    double fill = 0.0;   // share of the bar, 0 … 1
    QString confidence;  // empty when the candidate carries none
};

// One listed bar's row.
struct HarmonyBarRow {
    int bar = 0;
    QString label;                  // "Bar 3"
    std::optional<QString> current; // the chord it sounds now
    bool showsEmpty = false;        // cleared in this dialog and now without a chord
    std::vector<ChordGuess> suggestions;  // in the order shown
    bool chainDiffers = false;      // "harmonically better"
};

// One switch of the chord section.
struct HarmonySwitch {
    QString key;  // "kette", "noten", "septimen"
    QString label;
    QString hint;
    bool value = false;
    bool open = false;  // the explanation is unfolded
};

// The preview button of a bar's row: 16 wide, its right edge 12 inside the bar's column, 4 clear of
// the bar's label.
inline constexpr double kListenButtonSize = 16.0;
inline constexpr double kListenButtonMargin = 12.0;
inline constexpr double kLabelButtonGap = 4.0;
// Room behind a slanted 10 px text for its last letter, which leans past the text's advance.
inline constexpr double kSlantOverhang = 3.0;

// The dialog's measures, from the widths of its texts.
struct HarmonyMeasures {
    // The bar's column: "Bar {n}" and the preview button; wider than 84 only where a bar's label
    // needs it (four-digit bars in the longer languages).
    double labelColumnWidth = 84.0;
    int columnCount = 1;
    double chordWidth = 52.0;
    double buttonWidth = 0.0;
    double hintWidth = 0.0;
    double dialogWidth = 600.0;
};

class HarmonyDialogState : public Observable {
public:
    // preview may be null: without an engine there is nothing to hear.
    HarmonyDialogState(const Song& song, HarmonyOpening opening, AppSettingsController& settings,
                       std::unique_ptr<BarPreview> preview);
    ~HarmonyDialogState() override;

    // "Play the notes too": one value for the whole run of the program.
    static bool mitNoten();
    static void setWithNotes(bool value);

    const Song& song() const { return song_; }
    const Song& original() const { return original_; }
    const HarmonyResult& ergebnis() const { return ergebnis_; }
    const std::vector<KeyGuess>& tonarten() const { return ergebnis_.keys; }
    const std::optional<KeyGuess>& tonart() const { return tonart_; }
    const std::map<int, std::vector<ChordGuess>>& akkorde() const { return proposals_.akkorde; }
    const std::vector<ProgressionStep>& folge() const { return proposals_.folge; }
    const std::vector<KeyDoubt>& zweifel() const { return zweifel_; }
    bool kette() const { return kette_; }
    bool hasPreview() const { return preview_ != nullptr; }
    const std::set<QString>& offeneHinweise() const { return offeneHinweise_; }
    const std::set<int>& geleerteTakte() const { return geleerteTakte_; }
    bool withSevenths() const;
    QvStrings strings() const;

    // Bars shown: not hidden and with an own pitched note, ascending. Bars not hidden without one
    // are counted as skipped.
    std::vector<int> zeilenIndizes() const;
    int uebersprungeneTakte() const;

    std::optional<QString> currentChord(int bar) const;
    std::optional<QString> empfehlung(int bar) const;
    std::vector<ChordGuess> sortiert(int bar) const;
    bool weichtAb(int bar) const;
    // What the bar's preview button plays.
    std::optional<QString> hoerAkkord(int bar) const;

    QString tonartName(const KeyGuess& key) const;
    HarmonyKeyRow tonartZeile(int index) const;
    HarmonyBarRow taktZeile(int bar) const;
    std::vector<HarmonySwitch> switches() const;
    // Melody and chords point to different keys; none when they agree or one is missing.
    std::optional<QString> disagreementSentence() const;
    QString zweifelText(const KeyDoubt& doubt) const;
    std::optional<QString> skippedSentence() const;

    bool tonartGeaendert() const;
    // Bars whose own chords differ from the song handed over: (written, cleared).
    std::pair<int, int> geaenderteAkkorde() const;
    QString wirkungsSatz() const;
    HarmonyMeasures masse(const TextMetrics& metrics) const;
    // What Apply returns.
    Song ergebnisSong() const;

    // Edits; each is one update and notifies once.
    void waehleTonart(int index);
    // Runs the action of the switch "kette", "noten" or "septimen".
    void toggleSwitch(const QString& key);
    void toggleHint(const QString& key);
    void setzeAkkord(int bar, const QString& chord);
    // A click on a suggestion: sets it and lets the bar be heard with it.
    void chooseProposal(int bar, const QString& chord);
    void leereAkkord(int bar);
    void hoere(int bar, const std::optional<QString>& chord);
    // The bar's preview button.
    void playBar(int bar);
    // Ends what the preview plays, with nothing left to release later.
    void stopPreview();
    // Puts the recommendation into every bar with melody and without a chord. Waits while new
    // suggestions are being computed: it never fills with the chords of the key before.
    void fuelleLeere();

    // New suggestions are wanted (the key or the sevenths changed) and not yet taken.
    const std::optional<HarmonySuggestionRequest>& pendingRequest() const { return request_; }
    // Takes the answer to the request with this serial; false (and nothing changes) for an older one.
    bool takeProposals(int serial, HarmonySuggestions proposals);

private:
    void setWithoutNotice(int bar, const QString& chord);
    void requestProposals();
    const ProgressionStep* stepAt(int bar) const;

    AppSettingsController& settings_;
    Song original_;
    Song song_;
    HarmonyResult ergebnis_;
    std::optional<KeyGuess> tonart_;
    HarmonySuggestions proposals_;
    std::vector<KeyDoubt> zweifel_;
    std::unique_ptr<BarPreview> preview_;
    bool kette_ = true;
    std::set<QString> offeneHinweise_;
    std::set<int> geleerteTakte_;
    std::optional<HarmonySuggestionRequest> request_;
    int serial_ = 0;
};
