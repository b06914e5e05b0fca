// The document level of the MusicXML import: the document kind, the part, the song header and the
// walk over the measures. One measure is read in musicxml_measure.cpp, the clean-ups of the finished
// song are in musicxml_cleanup.cpp.

#include "io/musicxml_import.h"

#include "io/musicxml_error.h"
#include "io/musicxml_reading.h"
#include "io/song_tempo.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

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

std::optional<int> roundedTempo(double value)
{
    const double r = std::round(value);
    // Held to int before the conversion: a tempo of 1e300 is no undefined behaviour.
    return static_cast<int>(std::clamp(r, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// Element tags and attribute signs: an upper bound of what the parsed tree will hold.
qsizetype markupCount(const QByteArray& text)
{
    qsizetype n = 0;
    for (const char c : text) {
        if (c == '<' || c == '=')
            ++n;
    }
    return n;
}

}  // namespace

Song MusicXmlImport::decode(QByteArray utf8)
{
    if (markupCount(utf8) > kMaxMarkup)
        throw MusicXmlFormatError(
            QStringLiteral("Ungültige MusicXML-Datei: zu viele Elemente für ein Leadsheet (mehr als %1)")
                .arg(kMaxMarkup));
    pugi::xml_document doc;
    // No document type is processed: entities of an internal subset stay unexpanded text, and nothing
    // external is ever fetched.
    const pugi::xml_parse_result parsed = doc.load_buffer_inplace(
        utf8.data(), static_cast<size_t>(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        throw MusicXmlFormatError(QStringLiteral("Ungültige MusicXML-Datei (kein XML): ") +
                                  QString::fromUtf8(parsed.description()) +
                                  QStringLiteral(" (Zeichen %1)").arg(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    const QString rootName = rd::localName(root);
    if (rootName != QStringLiteral("score-partwise"))
        throw MusicXmlFormatError(QStringLiteral("Nicht unterstützt: erwartet <score-partwise>, gefunden <") +
                                  rootName + QStringLiteral("> (score-timewise wird nicht gelesen)."));
    const pugi::xml_node part = selectPart(root);
    if (!part)
        throw MusicXmlFormatError(QStringLiteral("MusicXML ohne <part>: nichts zu lesen."));

    std::vector<pugi::xml_node> measures;
    for (pugi::xml_node m = part.child("measure"); m; m = m.next_sibling("measure")) {
        measures.push_back(m);
        if (static_cast<int>(measures.size()) > kMaxMeasures)
            throw MusicXmlFormatError(
                QStringLiteral("Zu viele Takte für ein Leadsheet (mehr als %1).").arg(kMaxMeasures));
    }
    pugi::xml_node attributes;
    for (const pugi::xml_node& m : measures) {
        if ((attributes = m.child("attributes")))
            break;
    }
    ScoreResult score = parseScore(measures);

    Song song;
    const std::optional<QString> workTitle = firstText(root, "work-title");
    song.title = workTitle ? *workTitle : firstText(root, "movement-title").value_or(QString());
    song.composer = composer(root);
    const std::optional<int> t = tempo(part);
    song.tempoBpm = t ? heldSongTempo(*t) : 120;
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
    return applyMultiRests(ohneAkkordAusschrift(song), score.multiRests);
}

pugi::xml_node MusicXmlImport::selectPart(const pugi::xml_node& root)
{
    const pugi::xml_node first = root.child("part");
    for (pugi::xml_node p = first; p; p = p.next_sibling("part")) {
        if (rd::firstDescendant(p, "harmony"))
            return p;
    }
    return first;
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

MusicXmlImport::ScoreResult MusicXmlImport::parseScore(const std::vector<pugi::xml_node>& measures)
{
    struct EndingRecord {
        int first = 0;
        int last = 0;
        std::vector<int> passes;
    };
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));

    ScoreResult result;
    const std::optional<QString> staff = melodyStaff(measures);
    int divisions = 1;
    int numerator = 4;
    int denominator = 4;
    std::vector<bool> forwardRepeats;
    std::vector<EndingRecord> records;
    std::map<int, int> openEndings;

    for (size_t index = 0; index < measures.size(); ++index) {
        const int i = static_cast<int>(index);
        const pugi::xml_node attrs = measures[index].child("attributes");
        const std::optional<int> multiRest =
            rd::integerValue(attrs.child("measure-style").child("multiple-rest"));
        result.multiRests.push_back(multiRest && *multiRest >= 2 ? multiRest : std::nullopt);
        if (const std::optional<int> d = rd::integerValue(attrs.child("divisions")); d && *d > 0)
            divisions = *d;
        bool changed = false;
        const pugi::xml_node time = attrs.child("time");
        if (const std::optional<int> beats = acceptedNumerator(rd::integerValue(time.child("beats")));
            beats && *beats != numerator) {
            numerator = *beats;
            changed = true;
        }
        if (const std::optional<int> beatType = acceptedDenominator(rd::integerValue(time.child("beat-type")));
            beatType && *beatType != denominator) {
            denominator = *beatType;
            changed = true;
        }
        if (i == 0) {
            result.firstNumerator = numerator;
            result.firstDenominator = denominator;
        }
        MeasureResult measure = parseMeasure(measures[index], divisions, staff, numerator * 4.0 / denominator);
        BarPtr bar = measure.bar;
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
        const Barline end =
            result.bars[j - 1]->endBarline == Barline::repeatEnd ? Barline::repeatBoth : Barline::repeatStart;
        result.bars[j - 1] = result.bars[j - 1]->copyShared({.endBarline = end});
    }
    if (!result.bars.empty() && forwardRepeats.front())
        result.bars.front() = result.bars.front()->copyShared({.leadingRepeat = true});

    for (size_t j = 0; j < records.size(); ++j) {
        const EndingRecord& r = records[j];
        const bool opensGroup = std::find(r.passes.begin(), r.passes.end(), 1) != r.passes.end();
        if (!opensGroup || j + 1 >= records.size())
            continue;
        const EndingRecord& next = records[j + 1];
        VoltaEnding first{.firstBar = r.first, .lastBar = r.last, .passes = r.passes};
        VoltaEnding second{.firstBar = next.first, .lastBar = next.last, .passes = next.passes};
        result.voltaPairs.emplace_back(std::vector<VoltaEnding>{first, second});
        ++j;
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
    static const std::array<const char*, 15> kNames{"Ces-Dur", "Ges-Dur", "Des-Dur", "As-Dur", "Es-Dur",
                                                    "B-Dur",   "F-Dur",   "C-Dur",   "G-Dur",  "D-Dur",
                                                    "A-Dur",   "E-Dur",   "H-Dur",   "Fis-Dur", "Cis-Dur"};
    const int f = fifths(attributes);
    if (f < -7 || f > 7)
        return QStringLiteral("C-Dur");
    return QString::fromUtf8(kNames[static_cast<size_t>(f + 7)]);
}

Clef MusicXmlImport::clef(const pugi::xml_node& attributes)
{
    return rd::text(attributes.child("clef").child("sign")) == QStringLiteral("F") ? Clef::bass : Clef::violin;
}

std::optional<QString> MusicXmlImport::firstText(const pugi::xml_node& root, const char* name)
{
    const pugi::xml_node found = rd::firstDescendant(root, name);
    if (!found)
        return std::nullopt;
    QString t = rd::text(found);
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

QString MusicXmlImport::composer(const pugi::xml_node& root)
{
    const std::vector<pugi::xml_node> creators = rd::descendants(root, "creator");
    for (const pugi::xml_node& c : creators) {
        if (rd::attribute(c, "type") == QStringLiteral("composer"))
            return rd::text(c);
    }
    return creators.empty() ? QString() : rd::text(creators.front());
}

std::optional<int> MusicXmlImport::tempo(const pugi::xml_node& part)
{
    for (const pugi::xml_node& sound : rd::descendants(part, "sound")) {
        if (const std::optional<QString> t = rd::attribute(sound, "tempo")) {
            if (const std::optional<double> v = rd::realOf(t->trimmed()))
                return roundedTempo(*v);
        }
    }
    for (const pugi::xml_node& perMinute : rd::descendants(part, "per-minute")) {
        if (const std::optional<double> v = rd::realValue(perMinute))
            return roundedTempo(*v);
    }
    return std::nullopt;
}
