#include "io/musicxml_harmony.h"

#include "io/musicxml_chord_kinds.h"
#include "io/musicxml_reading.h"
#include "io/musicxml_text.h"
#include "model/chord_syntax.h"
#include "model/chord_tones.h"
#include "model/pitch_class.h"

#include <QByteArray>
#include <QLatin1String>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace rd = musicxml_read;

// A step and its alteration as a note name: the letter as written with "#" or "b" for a single
// alteration. A double (or larger) one has no spelling in a chord symbol: the note it sounds is named
// instead, on the side of the alteration (Fbb as Eb, C## as D).
void appendNote(rd::ShortText& out, const pugi::xml_node& step, const pugi::xml_node& alter)
{
    const qsizetype start = out.size();
    out.appendText(step);
    if (out.size() == start)
        return;  // no step, no note
    const std::optional<int> value = rd::integerValue(alter);
    if (value == 1) {
        out.append(u'#');
    } else if (value == -1) {
        out.append(u'b');
    } else if (value && *value != 0 && out.size() == start + 1) {
        const QChar letter = out.view().at(start);
        if (const std::optional<int> natural = ChordTones::letterPitchClass(letter.toUpper())) {
            // Far beyond a double alteration the value is nonsense; it is held to an octave either way.
            const int pc = mod12(*natural + std::clamp(*value, -12, 12));
            out.truncate(start);
            out.append(QLatin1String(*value < 0 ? kFlatNames[static_cast<std::size_t>(pc)]
                                                : kSharpNames[static_cast<std::size_t>(pc)]));
        }
    }
}

// The degrees that follow the first kind of a harmony, up to the next chord of a stacked harmony. A
// degree without a number, a whole-number alteration or a known type is passed over.
std::vector<musicxml_kinds::Degree> degreesAfter(const pugi::xml_node& kind)
{
    std::vector<musicxml_kinds::Degree> degrees;
    for (pugi::xml_node n = kind.next_sibling(); rd::isNode(n); n = n.next_sibling()) {
        const char* name = n.name();
        if (rd::sameName(name, "kind") || rd::sameName(name, "root") || rd::sameName(name, "numeral") ||
            rd::sameName(name, "function"))
            break;
        if (!rd::sameName(name, "degree"))
            continue;
        const auto [valueNode, alterNode, typeNode] =
            rd::children(n, std::array<const char*, 3>{"degree-value", "degree-alter", "degree-type"});
        const std::optional<int> value = rd::integerValue(valueNode);
        const std::optional<double> alter = rd::realValue(alterNode);
        if (!value || *value < 1 || *value > 99 || (alter && (std::abs(*alter) > 12 || *alter != std::round(*alter))))
            continue;
        musicxml_kinds::Degree d{*value, alter ? static_cast<int>(*alter) : 0};
        if (rd::textIs(typeNode, "add"))
            d.type = musicxml_kinds::DegreeType::add;
        else if (rd::textIs(typeNode, "alter"))
            d.type = musicxml_kinds::DegreeType::alter;
        else if (rd::textIs(typeNode, "subtract"))
            d.type = musicxml_kinds::DegreeType::subtract;
        else
            continue;
        degrees.push_back(d);
    }
    return degrees;
}

// How far a chord text, by the program's own reading, is from the intervals above the root with that
// bass (see musicxml_kinds::distance); none when it has another root or bass or no tones.
std::optional<int> distanceFrom(const QString& chord, int root, int bass, musicxml_kinds::Intervals intervals)
{
    const std::optional<std::vector<int>> tones = ChordTones::tones(chord);
    if (!tones || ChordTones::root(chord) != root || ChordTones::bass(chord) != bass)
        return std::nullopt;
    return musicxml_kinds::distance(musicxml_kinds::intervalsAbove(*tones, root), intervals);
}

// A chord text as the song stores it: normalised in the stored reading when that gives a valid chord
// (the text is built with international letters whatever the note-name setting), else as built.
QString storedChord(const QString& built)
{
    const QString normalized = ChordSyntax::normalize(built, true);
    return ChordSyntax::isValidNormalized(normalized) ? normalized : built;
}

// Kind values and the suffix each stands for.
constexpr std::array<std::pair<const char*, const char*>, 24> kKindSuffixes{{
    {"major", ""},
    {"minor", "m"},
    {"dominant", "7"},
    {"major-seventh", "maj7"},
    {"minor-seventh", "m7"},
    {"diminished", "dim"},
    {"diminished-seventh", "dim7"},
    {"augmented", "aug"},
    {"half-diminished", "m7b5"},
    {"major-minor", "mmaj7"},
    {"major-sixth", "6"},
    {"power", "5"},
    {"minor-sixth", "m6"},
    {"dominant-ninth", "9"},
    {"major-ninth", "maj9"},
    {"minor-ninth", "m9"},
    {"dominant-11th", "11"},
    {"major-11th", "maj11"},
    {"minor-11th", "m11"},
    {"dominant-13th", "13"},
    {"major-13th", "maj13"},
    {"minor-13th", "m13"},
    {"suspended-second", "sus2"},
    {"suspended-fourth", "sus4"},
}};

// The suffix of an ASCII kind value; "" for kinds without one here.
const char* kindSuffix(std::string_view kind)
{
    for (const auto& [name, suffix] : kKindSuffixes) {
        if (kind == name)
            return suffix;
    }
    return "";
}

// The kind value of MusicXmlHarmony::kindFor, without a text of its own.
const char* kindNameFor(QStringView suffix)
{
    const auto has = [&suffix](const char* part) { return suffix.contains(QLatin1String(part)); };
    const auto starts = [&suffix](const char* part) { return suffix.startsWith(QLatin1String(part)); };
    // The extension of a family: the highest number the suffix names.
    const auto family = [&has](const char* thirteen, const char* eleven, const char* nine, const char* seven,
                               const char* six, const char* plain) {
        if (has("13"))
            return thirteen;
        if (has("11"))
            return eleven;
        if (has("9"))
            return nine;
        if (has("7"))
            return seven;
        if (has("6"))
            return six;
        return plain;
    };
    if (starts("sus2"))
        return "suspended-second";
    if (has("sus4"))
        return "suspended-fourth";
    if (starts("m7b5") || starts("m9b5"))
        return "half-diminished";
    if (starts("mmaj"))
        return "major-minor";
    if (starts("dim"))
        return has("7") ? "diminished-seventh" : "diminished";
    if (starts("aug"))
        return has("7") ? "augmented-seventh" : "augmented";
    if (starts("add"))
        return "major";
    if (starts("maj"))
        return family("major-13th", "major-11th", "major-ninth", "major-seventh", "major-sixth", "major");
    if (starts("m"))
        return family("minor-13th", "minor-11th", "minor-ninth", "minor-seventh", "minor-sixth", "minor");
    if (suffix == u"5")
        return "power";
    return family("dominant-13th", "dominant-11th", "dominant-ninth", "dominant", "major-sixth", "major");
}

bool isStepLetter(QChar c) { return c >= u'A' && c <= u'G'; }

// A note letter A–G with an optional "#" or "b", and nothing else.
bool isWholeNoteName(const QString& text)
{
    if (text.isEmpty() || text.size() > 2 || !isStepLetter(text[0]))
        return false;
    return text.size() == 1 || text[1] == u'#' || text[1] == u'b';
}

void appendText(pugi::xml_node parent, const char* name, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    parent.append_child(name).text().set(utf8.constData());
}

void writeStep(pugi::xml_node parent, const char* stepName, const char* alterName, QChar letter, int alter)
{
    appendText(parent, stepName, QString(letter));
    if (alter != 0)
        appendText(parent, alterName, QString::number(alter));
}

}  // namespace

const QString* MusicXmlHarmony::Known::find(QStringView built) const
{
    for (const auto& [text, chord] : entries_) {
        if (text == built)
            return &chord;
    }
    return nullptr;
}

void MusicXmlHarmony::Known::add(const QString& built, const QString& chord)
{
    if (entries_.size() < kMaxEntries)
        entries_.emplace_back(built, chord);
}

MusicXmlHarmony::Parts MusicXmlHarmony::partsOf(const pugi::xml_node& harmony)
{
    Parts parts;
    const auto [kind, root, bass, offset] =
        rd::children(harmony, std::array<const char*, 4>{"kind", "root", "bass", "offset"});
    parts.kind = kind;
    parts.root = root;
    parts.bass = bass;
    parts.offset = offset;
    if (rd::isNode(root)) {
        const auto [step, alter] = rd::children(root, std::array<const char*, 2>{"root-step", "root-alter"});
        parts.rootStep = step;
        parts.rootAlter = alter;
    }
    if (rd::isNode(bass)) {
        const auto [step, alter] = rd::children(bass, std::array<const char*, 2>{"bass-step", "bass-alter"});
        parts.bassStep = step;
        parts.bassAlter = alter;
    }
    return parts;
}

std::optional<QString> MusicXmlHarmony::read(const pugi::xml_node& harmony, Known* known)
{
    return read(partsOf(harmony), known);
}

std::optional<QString> MusicXmlHarmony::read(const Parts& harmony, Known* known)
{
    const pugi::xml_node& kind = harmony.kind;
    if (!rd::isNode(kind))
        return std::nullopt;
    // The kind's value is read without building a text when it is plain ASCII, as every standard kind is.
    const std::optional<std::string_view> kindAscii = rd::asciiText(kind);
    const QString kindValue = kindAscii ? QString() : rd::text(kind);
    if (kindAscii ? *kindAscii == "none" : kindValue == QStringLiteral("none"))
        return QStringLiteral("N.C.");

    // The chord is built in one text: root, suffix, and a slash with the bass.
    // Built on the stack: a known spelling (nearly every chord of a lead sheet) is then found without a
    // text of its own on the heap.
    rd::ShortText raw;
    appendNote(raw, harmony.rootStep, harmony.rootAlter);
    if (raw.isEmpty())
        return std::nullopt;
    const qsizetype rootLength = raw.size();
    const pugi::xml_attribute ownText = kind.attribute("text");
    const bool hasOwnText = ownText && *ownText.value();
    if (hasOwnText) {
        const std::string_view own = ownText.value();
        if (std::all_of(own.begin(), own.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            raw.append(QLatin1String(own.data(), static_cast<qsizetype>(own.size())));
        else
            raw.append(QStringView(QString::fromUtf8(own.data(), static_cast<qsizetype>(own.size()))));
    }
    else if (kindAscii)
        raw.append(QLatin1String(kindSuffix(*kindAscii)));
    else
        raw.append(QStringView(suffixForKind(kindValue)));
    const qsizetype suffixEnd = raw.size();
    if (rd::isNode(harmony.bass)) {
        raw.append(u'/');
        appendNote(raw, harmony.bassStep, harmony.bassAlter);
        if (raw.size() == suffixEnd + 1)
            raw.truncate(suffixEnd);  // no bass step, no bass
    }

    // The chord depends on the kind value and its degrees as well as on the text built: chords read
    // before are found by both, and a harmony with degrees (rare) is read afresh.
    const std::vector<musicxml_kinds::Degree> degrees = degreesAfter(kind);
    rd::ShortText key;
    const bool cached = known && kindAscii && degrees.empty();
    if (cached) {
        key.append(raw.view());
        key.append(u'\x1F');
        key.append(QLatin1String(kindAscii->data(), static_cast<qsizetype>(kindAscii->size())));
        if (const QString* chord = known->find(key.view()))
            return *chord;
    }
    const QString built = raw.view().toString();
    QString chord = storedChord(built);

    // What the kind and its degrees say wins over a text that the program reads as another chord
    // ("7+" is no seventh chord here, "69" no six-nine), and a kind without a suffix of its own
    // (augmented-seventh, the named sixth chords, pedal) sounds what it means: the chord is then
    // spelled from them. A text without degrees under the very kind this program used to write for it
    // keeps its reading, so that files written before degrees were written read as they were meant.
    const std::optional<musicxml_kinds::Intervals> meaning =
        kindAscii ? musicxml_kinds::intervalsOf(*kindAscii, degrees) : std::nullopt;
    const std::optional<ParsedRoot> root = ChordTones::parseRoot(raw.view().first(rootLength));
    if (meaning && root) {
        const std::optional<ParsedRoot> bass =
            suffixEnd < raw.size() ? ChordTones::parseRoot(raw.view().sliced(suffixEnd + 1)) : root;
        const QStringView suffix = QStringView(built).sliced(rootLength, suffixEnd - rootLength);
        const bool writtenHere = hasOwnText && degrees.empty() && ChordSyntax::isValidNormalized(chord) &&
                                 kindNameFor(suffix) == *kindAscii;
        const int bassPc = bass ? bass->pitchClass : root->pitchClass;
        // Weighed only where the text may give way.
        const std::optional<int> textDistance =
            writtenHere ? std::optional<int>() : distanceFrom(chord, root->pitchClass, bassPc, *meaning);
        if (!writtenHere && textDistance != 0) {
            // Where the syntax cannot say the chord either, a text that comes as close stays.
            const QString spelled =
                storedChord(built.first(rootLength) + musicxml_kinds::suffixFor(*meaning) + built.sliced(suffixEnd));
            if (!(hasOwnText && textDistance && textDistance <= distanceFrom(spelled, root->pitchClass, bassPc, *meaning)))
                chord = spelled;
        }
    }
    if (cached)
        known->add(key.view().toString(), chord);
    return chord;
}

void MusicXmlHarmony::write(pugi::xml_node parent, const QString& chord, int offset)
{
    // A stored chord is read as stored: its B is B natural whatever the note-name setting.
    const QString text = ChordSyntax::normalize(xmlSafeText(chord), true);
    if (text.isEmpty())
        return;
    if (text == QStringLiteral("N.C.")) {
        pugi::xml_node harmony = parent.append_child("harmony");
        // The schema wants a root even for "no chord": C with an empty display text, which readers
        // that know the kind "none" pass over.
        pugi::xml_node rootStep = harmony.append_child("root").append_child("root-step");
        rootStep.append_attribute("text").set_value("");
        rootStep.text().set("C");
        pugi::xml_node kind = harmony.append_child("kind");
        kind.append_attribute("text").set_value("N.C.");
        kind.text().set("none");
        writeOffset(harmony, offset);
        return;
    }
    if (!isStepLetter(text[0]))
        return;
    const QChar rootLetter = text[0];
    int rootAlter = 0;
    qsizetype cut = 1;
    if (text.size() > 1 && (text[1] == u'#' || text[1] == u'b')) {
        rootAlter = accidAlter(QString(text[1]));
        cut = 2;
    }
    QString rest = text.mid(cut);
    std::optional<std::pair<QChar, int>> bass;
    const qsizetype slash = rest.lastIndexOf(u'/');
    if (slash >= 0) {
        const QString after = rest.mid(slash + 1);
        if (isWholeNoteName(after)) {
            bass = std::make_pair(after[0], after.size() > 1 ? accidAlter(QString(after[1])) : 0);
            rest = rest.left(slash);
        }
    }
    const QString& suffix = rest;

    // The kind the suffix names, when it means the chord; else the kind of the chord's third, fifth
    // and seventh with a degree for every other tone, so that a program that builds the chord from
    // kind and degrees sounds what the text says.
    const char* named = kindNameFor(suffix);
    musicxml_kinds::KindAndDegrees spelled{named, {}};
    const std::optional<std::vector<int>> tones = ChordTones::tones(text);
    const std::optional<int> root = ChordTones::root(text);
    if (tones && root) {
        const musicxml_kinds::Intervals intervals = musicxml_kinds::intervalsAbove(*tones, *root);
        if (musicxml_kinds::intervalsOf(named) != intervals)
            spelled = musicxml_kinds::describe(intervals);
    }

    pugi::xml_node harmony = parent.append_child("harmony");
    writeStep(harmony.append_child("root"), "root-step", "root-alter", rootLetter, rootAlter);
    pugi::xml_node kind = harmony.append_child("kind");
    if (!suffix.isEmpty())
        kind.append_attribute("text").set_value(suffix.toUtf8().constData());
    kind.text().set(spelled.kind);
    if (bass)
        writeStep(harmony.append_child("bass"), "bass-step", "bass-alter", bass->first, bass->second);
    for (const musicxml_kinds::Degree& d : spelled.degrees) {
        static constexpr std::array<const char*, 3> kTypes{"add", "alter", "subtract"};
        pugi::xml_node degree = harmony.append_child("degree");
        degree.append_child("degree-value").text().set(d.value);
        degree.append_child("degree-alter").text().set(d.alter);
        degree.append_child("degree-type").text().set(kTypes[static_cast<std::size_t>(d.type)]);
    }
    writeOffset(harmony, offset);
}

QString MusicXmlHarmony::suffixForKind(const QString& kind)
{
    for (const auto& [name, suffix] : kKindSuffixes) {
        if (kind == QLatin1String(name))
            return QString::fromLatin1(suffix);
    }
    return {};
}

QString MusicXmlHarmony::kindFor(const QString& suffix) { return QString::fromLatin1(kindNameFor(suffix)); }

int MusicXmlHarmony::accidAlter(const QString& accidental)
{
    if (accidental == QStringLiteral("#"))
        return 1;
    if (accidental == QStringLiteral("b"))
        return -1;
    return 0;
}

void MusicXmlHarmony::writeOffset(pugi::xml_node harmony, int offset)
{
    if (offset != 0)
        harmony.append_child("offset").text().set(offset);
}
