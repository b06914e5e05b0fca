#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A SoundFont 2 synthesizer instance: 44,100 Hz, 16-bit mono out. The engine drives it on the UI
// thread only; tests give a fake.
struct SynthPreset {
    int bank = 0;
    int program = 0;

    friend bool operator==(const SynthPreset&, const SynthPreset&) = default;
};

class Synth {
public:
    virtual ~Synth() = default;

    // The bank's presets in the order the synthesizer lists them.
    virtual std::vector<SynthPreset> presets() const = 0;
    // Program change and bank select of that preset on the channel.
    virtual void selectPreset(int channel, int presetIndex) = 0;
    virtual void noteOn(int channel, int key, int velocity) = 0;
    virtual void noteOff(int channel, int key) = 0;
    // Every note of one channel, or of all: cut at once, or released with their fade.
    virtual void allNotesOff(bool cut, std::optional<int> channel = std::nullopt) = 0;
    // `frames` samples of mono PCM.
    virtual void render(std::int16_t* out, int frames) = 0;
};

// One loaded SoundFont bank that makes synthesizer instances on it.
class SynthBank {
public:
    virtual ~SynthBank() = default;
    // None when the instance could not be made.
    virtual std::unique_ptr<Synth> makeSynth() = 0;
};

// Loads the bank; none with the reason in `error` when it cannot be read.
class SynthBankLoader {
public:
    virtual ~SynthBankLoader() = default;
    virtual std::unique_ptr<SynthBank> load(QString* error) = 0;
    // The SoundFont file it reads; empty when it reads none.
    virtual QString path() const { return {}; }
};

// The preset a General MIDI program selects: below 128 the first preset of bank 0 with that program,
// 128 and above the first of a bank above 127 (a drum kit); index 0 when none matches.
int presetIndexForPatch(const std::vector<SynthPreset>& presets, int patch);
