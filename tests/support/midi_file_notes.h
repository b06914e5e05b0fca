#pragma once

// What a Standard MIDI File of one track holds for a listener, read apart from the program's writer:
// its track name, its tempo, every key struck with its tick and channel, and where the last key is
// released. For tests that check what an export sounds and when.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace midi_file {

struct Strike {
    std::int64_t tick = 0;
    int channel = 0;
    int key = 0;
};

struct Heard {
    QString name;
    std::uint32_t microsPerQuarter = 0;
    std::vector<Strike> strikes;  // in the file's order, which is the order of time
    std::int64_t lastOff = -1;
};

inline Heard read(const QByteArray& file)
{
    Heard heard;
    const qsizetype track = file.indexOf("MTrk");
    if (!file.startsWith("MThd") || track < 0)
        return heard;
    const auto* p = reinterpret_cast<const unsigned char*>(file.constData()) + track + 8;
    const auto* end = reinterpret_cast<const unsigned char*>(file.constData()) + file.size();
    const auto varLen = [&] {
        std::int64_t v = 0;
        while (p < end) {
            const unsigned char b = *p++;
            v = (v << 7) | (b & 0x7f);
            if (!(b & 0x80))
                break;
        }
        return v;
    };
    std::int64_t tick = 0;
    while (p < end) {
        tick += varLen();
        if (p >= end)
            break;
        const unsigned char status = *p++;
        if (status == 0xff) {
            const unsigned char type = *p++;
            const std::int64_t length = varLen();
            if (type == 0x03)
                heard.name = QString::fromLatin1(reinterpret_cast<const char*>(p), qsizetype(length));
            if (type == 0x51 && length == 3)
                heard.microsPerQuarter = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            p += length;
            continue;
        }
        const int kind = status & 0xf0;
        if (kind == 0xc0) {
            ++p;
            continue;
        }
        if (end - p < 2)
            break;
        const int key = p[0];
        const int velocity = p[1];
        p += 2;
        if (kind == 0x90 && velocity > 0)
            heard.strikes.push_back({tick, status & 0x0f, key});
        else if (kind == 0x80 || kind == 0x90)
            heard.lastOff = tick;
    }
    return heard;
}

// The tick of the first key struck on the channel, -1 when none is.
inline std::int64_t firstStrikeOn(const Heard& heard, int channel)
{
    for (const Strike& s : heard.strikes)
        if (s.channel == channel)
            return s.tick;
    return -1;
}

}  // namespace midi_file
