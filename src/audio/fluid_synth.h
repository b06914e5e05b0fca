#pragma once

#include "audio/synth.h"

#include <QString>

// The SoundFont the program plays: the bank installed with the assets when there is one, else the
// General MIDI bank of the system (Debian's timgm6mb-soundfont).
QString defaultSoundFontPath();

// FluidSynth on a SoundFont file: the file is parsed once, by the first instance, and every instance of
// the bank plays from it, each with its own reverb and chorus on, 64 voices, no audio driver. A
// preset's samples are read when it is first selected.
class FluidSynthBankLoader : public SynthBankLoader {
public:
    explicit FluidSynthBankLoader(QString path) : path_(std::move(path)) {}
    std::unique_ptr<SynthBank> load(QString* error) override;
    QString path() const override { return path_; }

private:
    QString path_;
};
