#include "io/musicxml_harmony.h"

#include "io/musicxml_reading.h"
#include "io/musicxml_text.h"
#include "model/chord_syntax.h"

#include <QByteArray>
#include <QLatin1String>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace {

namespace rd = musicxml_read;

QLatin1String signOf(const pugi::xml_node& alter)
{
    const std::optional<int> value = rd::integerValue(alter);
    if (value == 1)
        return QLatin1String("#");
    if (value == -1)
        return QLatin1String("b");
    return {};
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

    // The chord is built in one text: root step and sign, suffix, and a slash with the bass.
    // Built on the stack: a known spelling (nearly every chord of a lead sheet) is then found without a
    // text of its own on the heap.
    rd::ShortText raw;
    raw.appendText(harmony.rootStep);
    if (raw.isEmpty())
        return std::nullopt;
    raw.append(signOf(harmony.rootAlter));
    if (const pugi::xml_attribute ownText = kind.attribute("text"); ownText && *ownText.value()) {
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
    if (rd::isNode(harmony.bass)) {
        const qsizetype withoutBass = raw.size();
        raw.append(u'/');
        raw.appendText(harmony.bassStep);
        if (raw.size() == withoutBass + 1)
            raw.truncate(withoutBass);  // no bass step, no bass
        else
            raw.append(signOf(harmony.bassAlter));
    }
    if (known) {
        if (const QString* chord = known->find(raw.view()))
            return *chord;
    }
    const QString built = raw.view().toString();
    const QString normalized = ChordSyntax::normalize(built);
    const QString chord = ChordSyntax::isValid(normalized) ? normalized : built;
    if (known)
        known->add(built, chord);
    return chord;
}

void MusicXmlHarmony::write(pugi::xml_node parent, const QString& chord, int offset)
{
    const QString text = ChordSyntax::normalize(xmlSafeText(chord));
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

    pugi::xml_node harmony = parent.append_child("harmony");
    writeStep(harmony.append_child("root"), "root-step", "root-alter", rootLetter, rootAlter);
    pugi::xml_node kind = harmony.append_child("kind");
    if (!suffix.isEmpty())
        kind.append_attribute("text").set_value(suffix.toUtf8().constData());
    kind.text().set(kindFor(suffix).toUtf8().constData());
    if (bass)
        writeStep(harmony.append_child("bass"), "bass-step", "bass-alter", bass->first, bass->second);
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

QString MusicXmlHarmony::kindFor(const QString& suffix)
{
    const auto has = [&suffix](const char* part) { return suffix.contains(QLatin1String(part)); };
    const auto starts = [&suffix](const char* part) { return suffix.startsWith(QLatin1String(part)); };
    // The extension of a family: the highest number the suffix names.
    const auto family = [&has](const char* thirteen, const char* eleven, const char* nine, const char* seven,
                               const char* six, const char* plain) {
        if (has("13"))
            return QString::fromLatin1(thirteen);
        if (has("11"))
            return QString::fromLatin1(eleven);
        if (has("9"))
            return QString::fromLatin1(nine);
        if (has("7"))
            return QString::fromLatin1(seven);
        if (has("6"))
            return QString::fromLatin1(six);
        return QString::fromLatin1(plain);
    };
    if (starts("sus2"))
        return QStringLiteral("suspended-second");
    if (has("sus4"))
        return QStringLiteral("suspended-fourth");
    if (starts("m7b5") || starts("m9b5"))
        return QStringLiteral("half-diminished");
    if (starts("mmaj"))
        return QStringLiteral("major-minor");
    if (starts("dim"))
        return has("7") ? QStringLiteral("diminished-seventh") : QStringLiteral("diminished");
    if (starts("aug"))
        return has("7") ? QStringLiteral("augmented-seventh") : QStringLiteral("augmented");
    if (starts("add"))
        return QStringLiteral("major");
    if (starts("maj"))
        return family("major-13th", "major-11th", "major-ninth", "major-seventh", "major-sixth", "major");
    if (starts("m"))
        return family("minor-13th", "minor-11th", "minor-ninth", "minor-seventh", "minor-sixth", "minor");
    if (suffix == QStringLiteral("5"))
        return QStringLiteral("power");
    return family("dominant-13th", "dominant-11th", "dominant-ninth", "dominant", "major-sixth", "major");
}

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
