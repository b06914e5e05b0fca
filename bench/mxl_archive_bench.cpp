// An MXL archive whose score entry says it holds 1,000 bytes but inflates to 100 MiB, as a hostile
// file comes: the time to refuse it (the goal: within 0.5 s; inflating up to the 64 MiB cap took
// 3.8 s of CPU and 208 MB).

#include "io/musicxml_error.h"
#include "io/musicxml_file.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdint>

namespace {

void u16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void u32(QByteArray& out, std::uint32_t v)
{
    u16(out, std::uint16_t(v & 0xFFFF));
    u16(out, std::uint16_t(v >> 16));
}

// One deflated entry "score.xml" whose headers declare `declared` bytes. The checksum is left 0:
// a reader that checks it does so only at the end, which a lying entry must never reach.
QByteArray lyingArchive(qsizetype real, std::uint32_t declared)
{
    // qCompress gives a zlib stream behind a 4-byte length: the raw deflate data lies between its
    // 2-byte header and 4-byte checksum.
    const QByteArray zlib = qCompress(QByteArray(real, ' '), 9);
    const QByteArray deflated = zlib.mid(6, zlib.size() - 10);
    const QByteArray name("score.xml");
    QByteArray local;
    u32(local, 0x04034b50);
    u16(local, 20);
    u16(local, 0);
    u16(local, 8);  // deflate
    u32(local, 0);  // time and date
    u32(local, 0);  // checksum
    u32(local, std::uint32_t(deflated.size()));
    u32(local, declared);
    u16(local, std::uint16_t(name.size()));
    u16(local, 0);
    local += name + deflated;
    QByteArray central;
    u32(central, 0x02014b50);
    u16(central, 20);
    u16(central, 20);
    u16(central, 0);
    u16(central, 8);
    u32(central, 0);
    u32(central, 0);
    u32(central, std::uint32_t(deflated.size()));
    u32(central, declared);
    u16(central, std::uint16_t(name.size()));
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, 0);
    u32(central, 0);  // the local header's offset
    central += name;
    QByteArray zip = local + central;
    u32(zip, 0x06054b50);
    u16(zip, 0);
    u16(zip, 0);
    u16(zip, 1);
    u16(zip, 1);
    u32(zip, std::uint32_t(central.size()));
    u32(zip, std::uint32_t(local.size()));
    u16(zip, 0);
    return zip;
}

void BM_MxlRefusesAnEntryThatLiesAboutItsSize_100MiB(benchmark::State& state)
{
    const QByteArray archive = lyingArchive(qsizetype{100} << 20, 1000);
    for (auto _ : state) {
        try {
            QByteArray text = mxlEntpacken(archive);
            benchmark::DoNotOptimize(text);
            state.SkipWithError("the lying entry was read");
        } catch (const MusicXmlFormatError&) {
        }
    }
}
BENCHMARK(BM_MxlRefusesAnEntryThatLiesAboutItsSize_100MiB)->Unit(benchmark::kMillisecond);

}  // namespace
