// The document level of the MusicXML import: the document kind, the part, the song header and the
// walk over the measures. One measure is read in musicxml_measure.cpp, the clean-ups of the finished
// song are in musicxml_cleanup.cpp.

#include "io/musicxml_import.h"

#include "io/musicxml_error.h"
#include "io/musicxml_harmony.h"
#include "io/musicxml_reading.h"
#include "model/key_names.h"
#include "model/staff_spelling.h"
#include "model/value_ranges.h"
#include "model/volta_labels.h"
#include "model/vrn_file.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace rd = musicxml_read;

// A numerator the song can lay out: 1 … 32; none for an absent or non-positive value.
std::optional<int> acceptedNumerator(std::optional<int> beats)
{
    if (!beats || *beats < 1)
        return std::nullopt;
    return std::min(*beats, MusicXmlImport::kMaxNumerator);
}

// A denominator the song can lay out: a power of two from 1 to 32; none for anything else.
std::optional<int> acceptedDenominator(std::optional<int> beatType)
{
    static constexpr std::array<int, 6> kAllowed{1, 2, 4, 8, 16, 32};
    if (!beatType || std::find(kAllowed.begin(), kAllowed.end(), *beatType) == kAllowed.end())
        return std::nullopt;
    return beatType;
}

// What a "time" element gives the song: a numerator and a denominator it can lay out, each none where
// the element names none.
struct ReadTime {
    std::optional<int> numerator;
    std::optional<int> denominator;
};

// A compound signature (3+2/8, or the pairs 3/8 and 2/4 side by side) is read as the plain signature
// of its sum over the finest of its beat types, so that a bar holds every note the file writes in it;
// one whose sum a bar cannot hold refuses the file rather than lose notes without a word. A single
// pair of plain numbers, and anything that reads as no sum, is read as it always was.
ReadTime readTime(const pugi::xml_node& time)
{
    struct Pair {
        pugi::xml_node beats;
        pugi::xml_node beatType;
    };
    QVarLengthArray<Pair, 2> pairs;
    for (pugi::xml_node c = time.first_child(); rd::isNode(c); c = c.next_sibling()) {
        if (rd::sameName(c.name(), "beats"))
            pairs.push_back({c, rd::kNoNode});
        else if (rd::sameName(c.name(), "beat-type") && !pairs.empty() && !rd::isNode(pairs.back().beatType))
            pairs.back().beatType = c;
    }
    const auto asWritten = [&] {
        const auto [beats, beatType] = rd::children(time, std::array<const char*, 2>{"beats", "beat-type"});
        return ReadTime{acceptedNumerator(rd::integerValue(beats)), acceptedDenominator(rd::integerValue(beatType))};
    };
    if (pairs.empty() || (pairs.size() == 1 && rd::integerValue(pairs.front().beats)))
        return asWritten();

    // Every piece a count of at least one beat and every beat type one the song can lay out, else no sum.
    QVarLengthArray<std::pair<long long, int>, 4> pieces;
    int finest = 0;
    QStringList written;
    for (const Pair& pair : pairs) {
        const std::optional<int> beatType = acceptedDenominator(rd::integerValue(pair.beatType));
        const QString beats = rd::text(pair.beats);
        if (!beatType)
            return asWritten();
        for (const QString& piece : beats.split(u'+')) {
            const std::optional<int> count = rd::integerOf(piece.trimmed());
            if (!count || *count < 1)
                return asWritten();
            pieces.push_back({*count, *beatType});
        }
        finest = std::max(finest, *beatType);
        written << beats.simplified().remove(u' ') + u'/' + QString::number(*beatType);
    }
    long long sum = 0;
    for (const auto& [count, beatType] : pieces) {
        sum += count * (finest / beatType);
        if (sum > MusicXmlImport::kMaxNumerator) {
            const QString signature = written.join(u'+');
            throw MusicXmlFormatError(MusicXmlProblem::timeTooLong,
                                      QStringLiteral("Taktart %1: mehr als %2 Schläge im Takt.")
                                          .arg(signature)
                                          .arg(MusicXmlImport::kMaxNumerator),
                                      signature);
        }
    }
    return {static_cast<int>(sum), finest};
}

std::optional<int> roundedTempo(double value)
{
    const double r = std::round(value);
    // Held to int before the conversion: a tempo of 1e300 is no undefined behaviour.
    return static_cast<int>(std::clamp(r, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// A note value of a metronome mark in quarter notes: the beat-unit's text, then its dots, each adding
// half of what the one before added. None for a text that names no note value.
std::optional<double> noteValueInQuarters(const pugi::xml_node& beatUnit, int dots)
{
    static constexpr std::array<std::pair<std::string_view, double>, 13> kValues{{
        {"1024th", 1.0 / 256}, {"512th", 1.0 / 128}, {"256th", 1.0 / 64}, {"128th", 1.0 / 32}, {"64th", 1.0 / 16},
        {"32nd", 1.0 / 8}, {"16th", 1.0 / 4}, {"eighth", 1.0 / 2}, {"quarter", 1.0}, {"half", 2.0},
        {"whole", 4.0}, {"breve", 8.0}, {"long", 16.0},
    }};
    const std::optional<std::string_view> name = rd::asciiText(beatUnit);
    if (!name)
        return std::nullopt;
    const auto row = std::find_if(kValues.begin(), kValues.end(), [&](const auto& r) { return r.first == *name; });
    if (row == kValues.end())
        return std::nullopt;
    return row->second * (2.0 - std::ldexp(1.0, -std::min(dots, 16)));
}

// How many quarter notes one beat of a metronome mark lasts: its beat unit with its dots, and the
// units tied to it. A mark whose unit names no note value counts in quarters, as a sound tempo does.
double quartersPerBeat(const pugi::xml_node& metronome)
{
    const auto valueOf = [](const pugi::xml_node& group) {
        int dots = 0;
        for (pugi::xml_node d = group.child("beat-unit-dot"); rd::isNode(d); d = d.next_sibling("beat-unit-dot"))
            ++dots;
        return noteValueInQuarters(group.child("beat-unit"), dots);
    };
    std::optional<double> quarters = valueOf(metronome);
    if (!quarters)
        return 1.0;
    for (pugi::xml_node t = metronome.child("beat-unit-tied"); rd::isNode(t); t = t.next_sibling("beat-unit-tied"))
        *quarters += valueOf(t).value_or(0.0);
    return *quarters;
}

// Element tags and attribute signs: an upper bound of what the parsed tree will hold.
qsizetype markupCount(const QByteArray& text)
{
    const char* p = text.constData();
    const qsizetype n = text.size();
    qsizetype count = 0;
    for (qsizetype i = 0; i < n; ++i)
        count += (p[i] == '<') + (p[i] == '=');
    return count;
}

}  // namespace

namespace {

// A tempo a part names: a sound's tempo or a metronome mark's beats a minute in quarter notes, with
// the measure it stands in (counted from 1; 0 before the first) and how many notes of the part come
// before it, which tell the marks that stand at one place.
struct TempoMark {
    std::size_t measure = 0;
    std::size_t notesBefore = 0;
    int quartersPerMinute = 0;
    bool sound = false;
};

// What the import reads from the document as a whole, found in one walk over it: the title and
// creator elements anywhere, and per part (a "part" child of the root) whether it holds chord symbols,
// its tempo marks, its measures and each measure's first attributes and lyric elements.
struct PartFinds {
    bool hasHarmony = false;
    std::vector<TempoMark> tempoMarks;
    std::size_t notes = 0;  // the note elements of its measures met so far
    std::vector<pugi::xml_node> measures;
    MusicXmlImport::MeasureFinds inMeasures;
};

struct DocumentFinds {
    pugi::xml_node workTitle;
    pugi::xml_node movementTitle;
    pugi::xml_node firstCreator;
    pugi::xml_node composerCreator;
    std::vector<PartFinds> parts;
};

// Room for a lead sheet of a few dozen bars, so that the part's lists seldom grow during the walk.
void reserveForLeadSheet(PartFinds& part)
{
    constexpr std::size_t kMeasures = 64;
    part.measures.reserve(kMeasures);
    part.inMeasures.attributes.reserve(kMeasures);
    part.inMeasures.lyricsStart.reserve(kMeasures);
    part.inMeasures.lyrics.reserve(2 * kMeasures);
    part.inMeasures.children.reserve(kMeasures, 8 * kMeasures, 4 * kMeasures);
}

// The walk itself runs inside pugixml (xml_node::traverse), which costs a third of walking the tree
// node by node from here.
class DocumentWalker : public pugi::xml_tree_walker {
public:
    DocumentFinds finds;
    bool tooManyMeasures = false;

    bool for_each(pugi::xml_node& n) override
    {
        // Only elements have names in the parsed tree; text pieces have none.
        const char* name = n.name();
        if (!*name)
            return true;
        const auto named = [name](const char* wanted) { return rd::sameName(name, wanted); };
        const int d = depth() + 1;  // the root's children are at depth 1
        if (d <= 2 && !enterPartOrMeasure(n, name, d))
            return false;
        // A lyric is open until the walk comes back to its depth or above.
        while (!openLyrics_.empty() && openLyrics_.back().depth >= d)
            openLyrics_.pop_back();
        if (scanner_) {
            // The measure's children, their children and grandchildren, for the measure reading.
            if (d == 3) {
                scanner_->child(n, name);
                if (named("note"))
                    ++part_->notes;
                if (!attributesFound_ && named("attributes")) {
                    part_->inMeasures.attributes.back() = n;
                    attributesFound_ = true;
                }
            } else if (d == 4) {
                scanner_->childOfChild(n, name);
            } else if (d == 5) {
                scanner_->grandchild(n, name);
            }
        }
        switch (name[0]) {
        case 'w':
            if (!rd::isNode(finds.workTitle) && named("work-title"))
                finds.workTitle = n;
            break;
        case 'm':
            if (!rd::isNode(finds.movementTitle) && named("movement-title"))
                finds.movementTitle = n;
            break;
        case 'c':
            if (named("creator")) {
                if (!rd::isNode(finds.firstCreator))
                    finds.firstCreator = n;
                if (!rd::isNode(finds.composerCreator) && rd::attributeIs(n, "type", "composer"))
                    finds.composerCreator = n;
            }
            break;
        case 'h':
            if (part_ && !part_->hasHarmony && named("harmony"))
                part_->hasHarmony = true;
            break;
        case 's':
            // A "sound" whose tempo is not a number names no tempo.
            if (part_ && named("sound")) {
                if (const std::optional<QString> t = rd::attribute(n, "tempo")) {
                    if (const std::optional<double> v = rd::realOf(t->trimmed()))
                        addTempo(*roundedTempo(*v), true);
                }
            }
            break;
        case 'p':
            // A metronome mark counts beats of its own unit; the song counts quarter notes.
            if (part_ && named("per-minute")) {
                if (const std::optional<double> v = rd::realValue(n))
                    addTempo(*roundedTempo(*v * quartersPerBeat(n.parent())), false);
            }
            break;
        case 'l':
            if (scanner_ && d > 2 && named("lyric")) {
                openLyrics_.push_back({d, part_->inMeasures.lyrics.size()});
                part_->inMeasures.lyrics.push_back({n, rd::kNoNode});
            }
            break;
        case 't':
            // The first "text" child of the innermost lyric still open, that is, whose depth is one less.
            if (!openLyrics_.empty() && openLyrics_.back().depth == d - 1 && named("text")) {
                pugi::xml_node& text = part_->inMeasures.lyrics[openLyrics_.back().index].text;
                if (!rd::isNode(text))
                    text = n;
            }
            break;
        default:
            break;
        }
        return true;
    }

private:
    void addTempo(int quartersPerMinute, bool sound)
    {
        part_->tempoMarks.push_back({part_->measures.size(), part_->notes, quartersPerMinute, sound});
    }

    // A node of the root's children or grandchildren: a part, a measure of the part, or neither. False
    // when the part holds more measures than the import takes.
    bool enterPartOrMeasure(const pugi::xml_node& n, const char* name, int d)
    {
        scanner_ = nullptr;
        if (d == 1) {
            part_ = nullptr;
            if (rd::sameName(name, "part")) {
                part_ = &finds.parts.emplace_back();
                // The first part only: a file may hold a great many parts.
                if (finds.parts.size() == 1)
                    reserveForLeadSheet(*part_);
            }
            return true;
        }
        if (!part_ || !rd::sameName(name, "measure"))
            return true;
        part_->measures.push_back(n);
        part_->inMeasures.attributes.push_back(rd::kNoNode);
        part_->inMeasures.lyricsStart.push_back(part_->inMeasures.lyrics.size());
        part_->inMeasures.children.beginMeasure();
        scanner_ = &part_->inMeasures.children;
        attributesFound_ = false;
        if (static_cast<int>(part_->measures.size()) > MusicXmlImport::kMaxMeasures) {
            tooManyMeasures = true;
            return false;
        }
        return true;
    }

    PartFinds* part_ = nullptr;
    rd::MeasureScanner* scanner_ = nullptr;  // the part's, while the walk is inside one of its measures
    bool attributesFound_ = false;  // in the measure being walked
    struct OpenLyric {
        int depth;
        std::size_t index;  // in the part's lyrics
    };
    std::vector<OpenLyric> openLyrics_;  // the lyrics around the node walked, innermost last
};

DocumentFinds walkDocument(pugi::xml_node root)
{
    DocumentWalker walker;
    root.traverse(walker);
    if (walker.tooManyMeasures)
        throw MusicXmlFormatError(
            MusicXmlProblem::tooManyMeasures,
            QStringLiteral("Zu viele Takte für ein Leadsheet (mehr als %1).").arg(MusicXmlImport::kMaxMeasures),
            QString::number(MusicXmlImport::kMaxMeasures));
    return std::move(walker.finds);
}

// The lowest staff that the first "staff" child of a note (so named, without a prefix) names in the
// part's measures: the melody's staff.
std::optional<int> lowestStaff(const PartFinds& part)
{
    std::optional<int> lowest;
    for (std::size_t m = 0; m < part.measures.size(); ++m) {
        const rd::MeasureScan scan = part.inMeasures.children.measure(m);
        for (const rd::MeasureChild& c : scan.children) {
            if (c.kind != rd::ChildKind::note || !rd::isNode(scan.notes[c.index].staff) ||
                !rd::sameName(c.node.name(), "note"))
                continue;
            const std::optional<int> staff = rd::integerValue(scan.notes[c.index].staff);
            if (staff && (!lowest || *staff < *lowest))
                lowest = staff;
        }
    }
    return lowest;
}

// The song's one tempo and how many later marks change it, which the song cannot keep. The marks at
// one place are one: a sound's tempo there wins over a metronome mark beside it, as the sound is what
// plays. The first place gives the song its tempo when it stands at the start (in the first measure,
// or in the second after a pickup); a first mark further on is a change from the tempo a file without
// marks plays, 120.
struct PartTempo {
    int bpm = 120;
    int changes = 0;
};

PartTempo tempoOfPart(const PartFinds& part, bool pickup)
{
    PartTempo tempo;
    std::optional<int> inForce;
    for (std::size_t i = 0; i < part.tempoMarks.size();) {
        const TempoMark& first = part.tempoMarks[i];
        std::optional<int> sound;
        std::size_t next = i;
        for (; next < part.tempoMarks.size() && part.tempoMarks[next].measure == first.measure &&
               part.tempoMarks[next].notesBefore == first.notesBefore;
             ++next) {
            if (part.tempoMarks[next].sound && !sound)
                sound = part.tempoMarks[next].quartersPerMinute;
        }
        const int bpm = heldTempoBpm(sound.value_or(first.quartersPerMinute));
        if (!inForce) {
            if (first.measure <= (pickup ? 2u : 1u))
                tempo.bpm = bpm;
            inForce = tempo.bpm;
        }
        if (bpm != *inForce)
            ++tempo.changes;
        inForce = bpm;
        i = next;
    }
    return tempo;
}

// The text of an element found; none when there is none or its text is empty.
std::optional<QString> nonEmptyText(const pugi::xml_node& n)
{
    if (!n)
        return std::nullopt;
    QString t = rd::text(n);
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

}  // namespace

Song MusicXmlImport::decode(QByteArray utf8, MusicXmlLosses* losses)
{
    // A text shorter than the cap cannot hold more signs than it has bytes: only long texts are counted.
    if (utf8.size() > kMaxMarkup && markupCount(utf8) > kMaxMarkup)
        throw MusicXmlFormatError(
            MusicXmlProblem::tooManyElements,
            QStringLiteral("Ungültige MusicXML-Datei: zu viele Elemente für ein Leadsheet (mehr als %1)")
                .arg(kMaxMarkup),
            QString::number(kMaxMarkup));
    pugi::xml_document doc;
    // No document type is processed: entities of an internal subset stay unexpanded text, and nothing
    // external is ever fetched.
    const pugi::xml_parse_result parsed = doc.load_buffer_inplace(
        utf8.data(), static_cast<size_t>(utf8.size()), rd::kParseOptions, pugi::encoding_utf8);
    if (!parsed) {
        const QString reason =
            QString::fromUtf8(parsed.description()) + QStringLiteral(" (Zeichen %1)").arg(parsed.offset);
        throw MusicXmlFormatError(MusicXmlProblem::notXml, QStringLiteral("Ungültige MusicXML-Datei (kein XML): ") + reason,
                                  {}, reason);
    }
    const pugi::xml_node root = doc.document_element();
    if (!rd::hasLocalName(root, "score-partwise"))
        throw MusicXmlFormatError(MusicXmlProblem::notPartwise,
                                  QStringLiteral("Nicht unterstützt: erwartet <score-partwise>, gefunden <") +
                                      rd::localName(root) + QStringLiteral("> (score-timewise wird nicht gelesen)."),
                                  rd::localName(root));
    const DocumentFinds finds = walkDocument(root);
    if (finds.parts.empty())
        throw MusicXmlFormatError(MusicXmlProblem::noPart, QStringLiteral("MusicXML ohne <part>: nichts zu lesen."));
    // The chord symbols decide which part is the lead sheet: the first that has any, else the first.
    const auto withChords =
        std::find_if(finds.parts.begin(), finds.parts.end(), [](const PartFinds& p) { return p.hasHarmony; });
    const PartFinds& part = withChords != finds.parts.end() ? *withChords : finds.parts.front();

    pugi::xml_node attributes;
    for (const pugi::xml_node& a : part.inMeasures.attributes) {
        if ((attributes = a))
            break;
    }
    const std::optional<int> lowest = lowestStaff(part);
    const std::optional<QString> staff = lowest ? std::optional<QString>(QString::number(*lowest)) : std::nullopt;
    // The song takes its key from these attributes, and its notes are spelled against that key.
    ScoreResult score = parseScore(part.measures, &part.inMeasures, &staff, keyFlats(attributes) > 0);

    Song song;
    const std::optional<QString> workTitle = nonEmptyText(finds.workTitle);
    song.title = workTitle ? *workTitle : nonEmptyText(finds.movementTitle).value_or(QString());
    // The composer: the first creator of type composer (an empty text stays empty), else the first.
    song.composer = finds.composerCreator ? rd::text(finds.composerCreator) : rd::text(finds.firstCreator);
    const PartTempo tempo =
        tempoOfPart(part, !part.measures.empty() && rd::attributeIs(part.measures.front(), "implicit", "yes"));
    song.tempoBpm = tempo.bpm;
    if (losses) {
        *losses = score.losses;
        losses->tempoChanges = tempo.changes;
    }
    // The song's signature is the one its first bar was read with, so that every bar's length agrees
    // with the notes read into it, also when the first attributes come in a later measure.
    song.timeSigNumerator = score.firstNumerator;
    song.timeSigDenominator = score.firstDenominator;
    song.keySigSharps = keySharps(attributes);
    song.keySigFlats = keyFlats(attributes);
    song.keyName = keyName(attributes);
    song.clef = clef(attributes);
    song.bars = std::move(score.bars);
    song.barsPerLine = 4;
    song.voltaPairs = std::move(score.voltaPairs);
    // A score may carry texts of any length; the song keeps what its own file keeps.
    return withinTextBounds(
        endingsByLine(applyMultiRests(ohneAkkordAusschrift(std::move(song)), score.multiRests)));
}

std::optional<QString> MusicXmlImport::melodyStaff(const std::vector<pugi::xml_node>& measures)
{
    std::optional<int> lowest;
    for (const pugi::xml_node& m : measures) {
        for (pugi::xml_node note = m.child("note"); note; note = note.next_sibling("note")) {
            const std::optional<int> staff = rd::integerValue(note.child("staff"));
            if (staff && (!lowest || *staff < *lowest))
                lowest = staff;
        }
    }
    if (!lowest)
        return std::nullopt;
    return QString::number(*lowest);
}

std::span<const MusicXmlImport::Lyric> MusicXmlImport::MeasureFinds::lyricsOf(std::size_t index) const
{
    const std::size_t end = index + 1 < lyricsStart.size() ? lyricsStart[index + 1] : lyrics.size();
    return std::span<const Lyric>(lyrics).subspan(lyricsStart[index], end - lyricsStart[index]);
}

MusicXmlImport::ScoreResult MusicXmlImport::parseScore(const std::vector<pugi::xml_node>& measures,
                                                       const MeasureFinds* finds, const std::optional<QString>* knownStaff,
                                                       bool preferFlats)
{
    struct EndingRecord {
        int first = 0;
        int last = 0;
        std::vector<int> passes;
    };
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));

    ScoreResult result;
    const std::optional<QString> staff = knownStaff ? *knownStaff : melodyStaff(measures);
    int divisions = 1;
    int numerator = 4;
    int denominator = 4;
    std::vector<bool> forwardRepeats;
    std::vector<EndingRecord> records;
    std::map<int, int> openEndings;
    MusicXmlHarmony::Known knownChords;
    // The note each measure ties over its end barline into the next.
    std::optional<TiedNote> tiedOver;
    result.bars.reserve(measures.size());
    result.multiRests.reserve(measures.size());
    forwardRepeats.reserve(measures.size());

    for (size_t index = 0; index < measures.size(); ++index) {
        const int i = static_cast<int>(index);
        const pugi::xml_node attrs = finds ? finds->attributes[index] : measures[index].child("attributes");
        bool changed = false;
        std::optional<int> multiRest;
        // Most measures have no attributes: nothing of them is looked up then.
        if (rd::isNode(attrs)) {
            const auto [style, divisionsElement, time] =
                rd::children(attrs, std::array<const char*, 3>{"measure-style", "divisions", "time"});
            multiRest = rd::integerValue(style.child("multiple-rest"));
            if (const std::optional<int> d = rd::integerValue(divisionsElement); d && *d > 0)
                divisions = *d;
            if (rd::isNode(time)) {
                const ReadTime read = readTime(time);
                if (read.numerator && *read.numerator != numerator) {
                    numerator = *read.numerator;
                    changed = true;
                }
                if (read.denominator && *read.denominator != denominator) {
                    denominator = *read.denominator;
                    changed = true;
                }
            }
        }
        result.multiRests.push_back(multiRest && *multiRest >= 2 ? multiRest : std::nullopt);
        if (i == 0) {
            result.firstNumerator = numerator;
            result.firstDenominator = denominator;
        }
        const std::optional<musicxml_read::MeasureScan> scan =
            finds ? std::optional(finds->children.measure(index)) : std::nullopt;
        // A first measure that the file does not count (implicit) and that is shorter than its
        // signature is a pickup.
        const bool pickup = i == 0 && rd::attributeIs(measures[index], "implicit", "yes");
        MeasureResult measure = parseMeasure(measures[index], divisions, staff, numerator * 4.0 / denominator, preferFlats,
                                             finds ? std::optional(finds->lyricsOf(index)) : std::nullopt,
                                             scan ? &*scan : nullptr, &knownChords, tiedOver, pickup);
        tiedOver = measure.tiedOver;
        // The rests that fill a short last bar sound after the song has ended: nothing is lost there.
        if (index + 1 == measures.size())
            measure.losses.incompleteBars = 0;
        result.losses += measure.losses;
        BarPtr bar = std::move(measure.bar);
        if (changed && i > 0)
            bar = bar->copyShared({.timeSigNumerator = numerator, .timeSigDenominator = denominator});
        result.bars.push_back(std::move(bar));
        forwardRepeats.push_back(measure.forwardRepeat);

        for (const EndingMark& mark : measure.endings) {
            std::vector<int> passes;
            for (const QString& piece : mark.number.split(separators, Qt::SkipEmptyParts)) {
                // Passes are counted from 1; anything else is no pass.
                if (const std::optional<int> n = rd::integerOf(piece.trimmed()); n && *n >= 1)
                    passes.push_back(*n);
            }
            if (passes.empty())
                continue;
            const int key = passes.front();
            if (mark.type == QStringLiteral("start")) {
                openEndings[key] = i;
            } else if (mark.type == QStringLiteral("stop") || mark.type == QStringLiteral("discontinue")) {
                int first = i;
                if (const auto open = openEndings.find(key); open != openEndings.end()) {
                    first = open->second;
                    openEndings.erase(open);
                }
                records.push_back({first, i, std::move(passes)});
            }
        }
    }

    for (size_t j = 1; j < result.bars.size(); ++j) {
        if (!forwardRepeats[j])
            continue;
        const Barline before = result.bars[j - 1]->endBarline;
        // A barline is one sign: the repeat start takes the place of a double barline there.
        if (before == Barline::doubleBarline || before == Barline::finalDouble)
            ++result.losses.doubleBarlinesAtRepeats;
        const Barline end = before == Barline::repeatEnd ? Barline::repeatBoth : Barline::repeatStart;
        result.bars[j - 1] = result.bars[j - 1]->copyShared({.endBarline = end});
    }
    if (!result.bars.empty() && forwardRepeats.front())
        result.bars.front() = result.bars.front()->copyShared({.leadingRepeat = true});

    // A group of endings opens with one that plays the first pass and holds the endings after it up to
    // the next that plays it again: two endings, three, or one alone, as many as the file writes.
    const auto playsFirstPass = [](const EndingRecord& r) {
        return std::find(r.passes.begin(), r.passes.end(), 1) != r.passes.end();
    };
    for (size_t j = 0; j < records.size();) {
        if (!playsFirstPass(records[j])) {
            ++j;
            continue;
        }
        std::vector<VoltaEnding> endings;
        do {
            const EndingRecord& r = records[j];
            endings.push_back(VoltaEnding{.firstBar = r.first, .lastBar = r.last, .passes = r.passes});
            ++j;
        } while (j < records.size() && !playsFirstPass(records[j]));
        VoltaPair group(std::move(endings));
        // A file counts the passes of a repeat that closes an ending by the ending's numbers alone: the
        // section plays once more than the first ending does, as the sheet counts it.
        const size_t closing = static_cast<size_t>(group.endings.front().lastBar);
        const int passes = std::min(firstEndingPassCount(group) + 1, VrnValueRanges::kMaxRepeatCount);
        if (isRepeatEnd(*result.bars[closing]) && result.bars[closing]->repeatCount != passes)
            result.bars[closing] = result.bars[closing]->copyShared({.repeatCount = passes});
        result.voltaPairs.push_back(std::move(group));
    }
    return result;
}

int MusicXmlImport::fifths(const pugi::xml_node& attributes)
{
    return rd::integerValue(attributes.child("key").child("fifths")).value_or(0);
}

int MusicXmlImport::keySharps(const pugi::xml_node& attributes) { return std::max(fifths(attributes), 0); }

int MusicXmlImport::keyFlats(const pugi::xml_node& attributes)
{
    const int f = fifths(attributes);
    // -INT_MIN does not exist; no key comes near it.
    return f < 0 ? (f == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -f) : 0;
}

QString MusicXmlImport::keyName(const pugi::xml_node& attributes)
{
    // The mode names the tonic among the keys of one signature: a minor key keeps its own name.
    const bool minor = rd::text(attributes.child("key").child("mode")).toLower() == QStringLiteral("minor");
    const int sharps = keySharps(attributes);
    const int flats = keyFlats(attributes);
    if (minor)
        return germanMinorKeyName(sharps, flats).value_or(QStringLiteral("a-Moll"));
    return germanMajorKeyName(sharps, flats).value_or(QStringLiteral("C-Dur"));
}

Clef MusicXmlImport::clef(const pugi::xml_node& attributes)
{
    return rd::text(attributes.child("clef").child("sign")) == QStringLiteral("F") ? Clef::bass : Clef::violin;
}
