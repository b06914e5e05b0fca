#pragma once

#include "audio/synth.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// A synthesizer for tests: it logs every call with the frame it was made at (frames rendered so
// far) and renders a steady 1000 while any note sounds, 0 otherwise.
class FakeSynth : public Synth {
public:
    struct Call {
        long long frame = 0;
        char kind = '?';  // 'n' note-on, 'f' note-off, 'c' cut all, 'r' release all, 'p' preset
        int channel = -1; // -1: every channel
        int key = 0;
        int velocity = 0;
        friend bool operator==(const Call&, const Call&) = default;
    };

    explicit FakeSynth(std::vector<SynthPreset> presets = {{0, 0}, {0, 4}, {0, 48}, {128, 0}}) : presets_(std::move(presets)) {}

    std::vector<SynthPreset> presets() const override { return presets_; }
    void selectPreset(int channel, int presetIndex) override
    {
        calls.push_back({rendered, 'p', channel, presetIndex, 0});
        selected[channel] = presetIndex;
    }
    void noteOn(int channel, int key, int velocity) override
    {
        calls.push_back({rendered, 'n', channel, key, velocity});
        sounding.insert({channel, key});
    }
    void noteOff(int channel, int key) override
    {
        calls.push_back({rendered, 'f', channel, key, 0});
        sounding.erase({channel, key});
    }
    void allNotesOff(bool cut, std::optional<int> channel) override
    {
        calls.push_back({rendered, cut ? 'c' : 'r', channel.value_or(-1), 0, 0});
        std::erase_if(sounding, [&](const auto& s) { return !channel || s.first == *channel; });
    }
    void render(std::int16_t* out, int frames) override
    {
        std::fill(out, out + frames, std::int16_t(sounding.empty() ? 0 : 1000));
        rendered += frames;
        ++renders;
    }

    std::vector<Call> notes() const
    {
        std::vector<Call> result;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(result),
                     [](const Call& c) { return c.kind == 'n' || c.kind == 'f'; });
        return result;
    }

    std::vector<SynthPreset> presets_;
    std::vector<Call> calls;
    std::set<std::pair<int, int>> sounding;
    std::map<int, int> selected;
    long long rendered = 0;
    int renders = 0;
};

// Hands out fake synthesizers and keeps a pointer to each for the test to read.
class FakeSynthBank : public SynthBank, public SynthBankLoader {
public:
    std::unique_ptr<Synth> makeSynth() override
    {
        if (failMake)
            return nullptr;
        auto synth = std::make_unique<FakeSynth>();
        made.push_back(synth.get());
        return synth;
    }
    std::unique_ptr<SynthBank> load(QString* error) override
    {
        ++loads;
        if (failLoad) {
            if (error)
                *error = QStringLiteral("no bank");
            return nullptr;
        }
        return std::make_unique<Share>(*this);
    }
    QString path() const override { return file; }

    std::vector<FakeSynth*> made;
    bool failLoad = false;
    bool failMake = false;
    int loads = 0;
    // The SoundFont file the loader says it reads.
    QString file;

private:
    // The engine owns what load gives; the test keeps this object.
    struct Share : SynthBank {
        explicit Share(FakeSynthBank& b) : bank(b) {}
        std::unique_ptr<Synth> makeSynth() override { return bank.makeSynth(); }
        FakeSynthBank& bank;
    };
};
