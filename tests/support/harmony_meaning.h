#pragma once

#include "model/chord_tones.h"

#include <pugixml.hpp>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What a MusicXML "harmony" element means by the standard's own definitions of its kind and degrees,
// read here without the program's code, and the same of a chord text by the program's own reading:
// the pitch classes, the root and the bass, so that the two can be compared.
namespace harmony_meaning {

struct Meaning {
    std::set<int> pitchClasses;
    int root = 0;
    int bass = 0;

    friend bool operator==(const Meaning&, const Meaning&) = default;
};

inline int wrap(int v) { return ((v % 12) + 12) % 12; }

// Semitones above the root of each degree of every kind, written from the standard's list (triads,
// sevenths, sixths, ninths, 11ths, 13ths, suspended, the named sixth chords above their bass tone).
inline const std::map<std::string, std::map<int, int>>& kindDegrees()
{
    static const std::map<std::string, std::map<int, int>> kinds = [] {
        std::map<std::string, std::map<int, int>> k;
        const std::map<int, int> major{{1, 0}, {3, 4}, {5, 7}}, minor{{1, 0}, {3, 3}, {5, 7}};
        const auto with = [](std::map<int, int> base, std::initializer_list<std::pair<const int, int>> more) {
            for (const auto& [d, s] : more)
                base[d] = s;
            return base;
        };
        k["major"] = major;
        k["Neapolitan"] = major;
        k["minor"] = minor;
        k["augmented"] = with(major, {{5, 8}});
        k["diminished"] = with(minor, {{5, 6}});
        k["dominant"] = with(major, {{7, 10}});
        k["major-seventh"] = with(major, {{7, 11}});
        k["minor-seventh"] = with(minor, {{7, 10}});
        k["diminished-seventh"] = with(minor, {{5, 6}, {7, 9}});
        k["augmented-seventh"] = with(major, {{5, 8}, {7, 10}});
        k["half-diminished"] = with(minor, {{5, 6}, {7, 10}});
        k["major-minor"] = with(minor, {{7, 11}});
        k["major-sixth"] = with(major, {{6, 9}});
        k["minor-sixth"] = with(minor, {{6, 9}});
        for (const auto& [family, seventh] : {std::pair{"dominant", "dominant"}, std::pair{"major", "major-seventh"},
                                              std::pair{"minor", "minor-seventh"}}) {
            const std::string f = family;
            k[f + "-ninth"] = with(k[seventh], {{9, 14}});
            k[f + "-11th"] = with(k[f + "-ninth"], {{11, 17}});
            k[f + "-13th"] = with(k[f + "-11th"], {{13, 21}});
        }
        k["suspended-second"] = {{1, 0}, {2, 2}, {5, 7}};
        k["suspended-fourth"] = {{1, 0}, {4, 5}, {5, 7}};
        k["Italian"] = {{1, 0}, {3, 4}, {6, 10}};
        k["French"] = {{1, 0}, {3, 4}, {4, 6}, {6, 10}};
        k["German"] = {{1, 0}, {3, 4}, {5, 7}, {6, 10}};
        k["Tristan"] = {{1, 0}, {4, 6}, {6, 10}, {9, 15}};
        k["pedal"] = {{1, 0}};
        k["power"] = {{1, 0}, {5, 7}};
        k["other"] = {{1, 0}};
        return k;
    }();
    return kinds;
}

inline std::optional<int> stepPitchClass(const char* step)
{
    static const std::map<std::string, int> letters{{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5}, {"G", 7}, {"A", 9}, {"B", 11}};
    const auto it = letters.find(step);
    return it == letters.end() ? std::nullopt : std::optional<int>(it->second);
}

// The meaning of the harmony's first chord, or none for "none", an unknown kind or a missing root.
inline std::optional<Meaning> ofHarmony(const pugi::xml_node& harmony)
{
    const auto kindIt = kindDegrees().find(harmony.child("kind").text().get());
    const std::optional<int> step = stepPitchClass(harmony.child("root").child("root-step").text().get());
    if (kindIt == kindDegrees().end() || !step)
        return std::nullopt;
    // Degree numbers with their semitones; one number may come twice (a flat and a sharp ninth).
    std::vector<std::pair<int, int>> degrees(kindIt->second.begin(), kindIt->second.end());
    for (pugi::xml_node d = harmony.child("degree"); d; d = d.next_sibling("degree")) {
        const int value = d.child("degree-value").text().as_int();
        const int alter = static_cast<int>(std::lround(d.child("degree-alter").text().as_double()));
        const std::string type = d.child("degree-type").text().get();
        if (value < 1)
            continue;
        // An added degree counts from a dominant chord: major and perfect intervals, a minor seventh.
        static const int kDominant[7] = {0, 2, 4, 5, 7, 9, 10};
        const int fromDominant = kDominant[(value - 1) % 7] + 12 * ((value - 1) / 7);
        auto present = std::find_if(degrees.begin(), degrees.end(), [value](const auto& e) { return e.first == value; });
        if (present == degrees.end()) {
            present = std::find_if(degrees.begin(), degrees.end(),
                                   [value](const auto& e) { return (e.first - 1) % 7 == (value - 1) % 7; });
        }
        if (type == "add" || (type == "alter" && present == degrees.end() && value != 1))
            degrees.emplace_back(value, fromDominant + alter);
        else if (type == "alter" && present != degrees.end())
            present->second += alter;
        else if (type == "subtract" && present != degrees.end() && present->first != 1)
            degrees.erase(present);
    }
    Meaning m;
    m.root = wrap(*step + harmony.child("root").child("root-alter").text().as_int());
    for (const auto& [degree, semis] : degrees)
        m.pitchClasses.insert(wrap(m.root + semis));
    m.bass = m.root;
    if (const std::optional<int> bass = stepPitchClass(harmony.child("bass").child("bass-step").text().get()))
        m.bass = wrap(*bass + harmony.child("bass").child("bass-alter").text().as_int());
    return m;
}

// The meaning of a chord text by the program's own chord reading.
inline std::optional<Meaning> ofChord(const QString& chord)
{
    const std::optional<std::vector<int>> tones = ChordTones::tones(chord);
    const std::optional<int> root = ChordTones::root(chord);
    const std::optional<int> bass = ChordTones::bass(chord);
    if (!tones || !root || !bass)
        return std::nullopt;
    return Meaning{std::set<int>(tones->begin(), tones->end()), *root, *bass};
}

}  // namespace harmony_meaning
