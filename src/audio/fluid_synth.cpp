#include "audio/fluid_synth.h"

#include "audio/audio_libraries.h"
#include "audio/loudness.h"
#include "base/assets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <vector>

namespace {

// FluidSynth prints its own warnings to stderr; they are not the program's diagnostics.
void quietFluidLog(const FluidSynthApi& fluid)
{
    static const bool once = [&fluid] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid.fluid_set_log_function(level, nullptr, nullptr);
        return true;
    }();
    (void)once;
}

class FluidSynthInstance : public Synth {
public:
    FluidSynthInstance(const FluidSynthApi& fluid, fluid_settings_t* settings, fluid_synth_t* synth, int sfontId)
        : fluid_(fluid), settings_(settings), synth_(synth), sfontId_(sfontId)
    {
        if (fluid_sfont_t* sfont = fluid_.fluid_synth_get_sfont_by_id(synth_, sfontId_)) {
            fluid_.fluid_sfont_iteration_start(sfont);
            while (fluid_preset_t* p = fluid_.fluid_sfont_iteration_next(sfont))
                presets_.push_back(SynthPreset{fluid_.fluid_preset_get_banknum(p), fluid_.fluid_preset_get_num(p)});
        }
    }
    ~FluidSynthInstance() override
    {
        fluid_.delete_fluid_synth(synth_);
        fluid_.delete_fluid_settings(settings_);
    }

    std::vector<SynthPreset> presets() const override { return presets_; }
    void selectPreset(int channel, int presetIndex) override
    {
        if (presetIndex < 0 || presetIndex >= int(presets_.size()))
            return;
        const SynthPreset& p = presets_[size_t(presetIndex)];
        fluid_.fluid_synth_program_select(synth_, channel, sfontId_, p.bank, p.program);
    }
    void noteOn(int channel, int key, int velocity) override { fluid_.fluid_synth_noteon(synth_, channel, key, velocity); }
    void noteOff(int channel, int key) override { fluid_.fluid_synth_noteoff(synth_, channel, key); }
    void allNotesOff(bool cut, std::optional<int> channel) override
    {
        const int chan = channel.value_or(-1);
        if (cut)
            fluid_.fluid_synth_all_sounds_off(synth_, chan);
        else
            fluid_.fluid_synth_all_notes_off(synth_, chan);
    }
    void render(std::int16_t* out, int frames) override
    {
        if (frames < 1)
            return;
        left_.resize(size_t(frames));
        right_.resize(size_t(frames));
        fluid_.fluid_synth_write_float(synth_, frames, left_.data(), 0, 1, right_.data(), 0, 1);
        for (int i = 0; i < frames; ++i) {
            const float mono = (left_[size_t(i)] + right_[size_t(i)]) * 0.5f;
            out[i] = std::int16_t(std::lrint(softLimit(mono * kSynthGain) * 32767.0f));
        }
    }

private:
    const FluidSynthApi& fluid_;
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    int sfontId_;
    std::vector<SynthPreset> presets_;
    std::vector<float> left_;
    std::vector<float> right_;
};

class FluidSynthBank : public SynthBank {
public:
    FluidSynthBank(const FluidSynthApi& fluid, QByteArray path) : fluid_(fluid), path_(std::move(path)) {}
    // The instance made while loading is handed out first.
    void keep(std::unique_ptr<Synth> first) { first_ = std::move(first); }
    std::unique_ptr<Synth> makeSynth() override
    {
        if (first_)
            return std::move(first_);
        fluid_settings_t* settings = fluid_.new_fluid_settings();
        if (!settings)
            return nullptr;
        fluid_.fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
        fluid_.fluid_settings_setint(settings, "synth.polyphony", 64);
        fluid_.fluid_settings_setint(settings, "synth.reverb.active", 1);
        fluid_.fluid_settings_setint(settings, "synth.chorus.active", 1);
        fluid_.fluid_settings_setint(settings, "synth.cpu-cores", 1);
        fluid_synth_t* synth = fluid_.new_fluid_synth(settings);
        if (!synth) {
            fluid_.delete_fluid_settings(settings);
            return nullptr;
        }
        const int id = fluid_.fluid_synth_sfload(synth, path_.constData(), 1);
        if (id == FLUID_FAILED) {
            fluid_.delete_fluid_synth(synth);
            fluid_.delete_fluid_settings(settings);
            return nullptr;
        }
        return std::make_unique<FluidSynthInstance>(fluid_, settings, synth, id);
    }

private:
    const FluidSynthApi& fluid_;
    QByteArray path_;
    std::unique_ptr<Synth> first_;
};

}  // namespace

QString defaultSoundFontPath()
{
    const QString dir = assetDir();
    if (!dir.isEmpty()) {
        const QString own = QDir(dir).filePath(QStringLiteral("soundfonts/GeneralUser-GS.sf2"));
        if (QFileInfo(own).isFile())
            return own;
    }
    return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

std::unique_ptr<SynthBank> FluidSynthBankLoader::load(QString* error)
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("SoundFont nicht lesbar: %1 (%2)").arg(path_, file.errorString());
        return nullptr;
    }
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "sfbk") {
        if (error)
            *error = QStringLiteral("keine SoundFont-2-Datei: %1").arg(path_);
        return nullptr;
    }
    file.close();
    QString missing;
    const FluidSynthApi* fluid = fluidSynthApi(&missing);
    if (!fluid) {
        if (error)
            *error = QStringLiteral("FluidSynth nicht verfügbar: %1").arg(missing);
        return nullptr;
    }
    quietFluidLog(*fluid);
    auto bank = std::make_unique<FluidSynthBank>(*fluid, QFile::encodeName(path_));
    // A bank that makes no instance is no bank: the first one proves the file loads.
    std::unique_ptr<Synth> first = bank->makeSynth();
    if (!first) {
        if (error)
            *error = QStringLiteral("SoundFont nicht ladbar: %1").arg(path_);
        return nullptr;
    }
    bank->keep(std::move(first));
    return bank;
}
