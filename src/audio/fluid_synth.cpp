#include "audio/fluid_synth.h"

#include "audio/audio_libraries.h"
#include "audio/loudness.h"
#include "base/assets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>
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

// A SoundFont file parsed once for every synth of a bank. FluidSynth parses a file anew for each synth
// that loads it (some 4.7 MB of presets and zones for the system's General MIDI bank), and a bank
// makes three at once (song, audition, metronome) and one more for each WAV export. The file stays in
// the synth that loaded it, its owner, which goes when the last synth that plays from it has gone;
// the others are lent it and take it off their own list before they go, so it is freed once. All of
// them render on the interface thread.
class LoadedSoundFont {
public:
    LoadedSoundFont(const FluidSynthApi& fluid, fluid_settings_t* settings, fluid_synth_t* owner, fluid_sfont_t* sfont)
        : fluid_(fluid), settings_(settings), owner_(owner), sfont_(sfont)
    {
    }
    ~LoadedSoundFont()
    {
        fluid_.delete_fluid_synth(owner_);
        fluid_.delete_fluid_settings(settings_);
    }
    LoadedSoundFont(const LoadedSoundFont&) = delete;
    LoadedSoundFont& operator=(const LoadedSoundFont&) = delete;

    fluid_synth_t* owner() const { return owner_; }
    fluid_sfont_t* sfont() const { return sfont_; }

private:
    const FluidSynthApi& fluid_;
    fluid_settings_t* settings_;
    fluid_synth_t* owner_;
    fluid_sfont_t* sfont_;
};

class FluidSynthInstance : public Synth {
public:
    // `settings` is the synth's own, or null for the owner of the font, whose settings go with it.
    FluidSynthInstance(const FluidSynthApi& fluid, std::shared_ptr<const LoadedSoundFont> font,
                       fluid_settings_t* settings, fluid_synth_t* synth, int sfontId)
        : fluid_(fluid), font_(std::move(font)), settings_(settings), synth_(synth), sfontId_(sfontId)
    {
        if (fluid_sfont_t* sfont = fluid_.fluid_synth_get_sfont_by_id(synth_, sfontId_)) {
            fluid_.fluid_sfont_iteration_start(sfont);
            while (fluid_preset_t* p = fluid_.fluid_sfont_iteration_next(sfont))
                presets_.push_back(SynthPreset{fluid_.fluid_preset_get_banknum(p), fluid_.fluid_preset_get_num(p)});
        }
    }
    ~FluidSynthInstance() override
    {
        if (synth_ == font_->owner()) {
            // The owner stays, silent, while other synths play from its font.
            fluid_.fluid_synth_all_sounds_off(synth_, -1);
            return;
        }
        fluid_.fluid_synth_remove_sfont(synth_, font_->sfont());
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
    std::shared_ptr<const LoadedSoundFont> font_;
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
        // The samples of a preset are read when a channel first selects it, not the whole file's at
        // the load: the program plays a few instruments and a drum kit of a General MIDI bank.
        fluid_.fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
        fluid_synth_t* synth = fluid_.new_fluid_synth(settings);
        if (!synth) {
            fluid_.delete_fluid_settings(settings);
            return nullptr;
        }
        if (!font_) {
            const int id = fluid_.fluid_synth_sfload(synth, path_.constData(), 1);
            fluid_sfont_t* sfont = id == FLUID_FAILED ? nullptr : fluid_.fluid_synth_get_sfont_by_id(synth, id);
            if (!sfont) {
                fluid_.delete_fluid_synth(synth);
                fluid_.delete_fluid_settings(settings);
                return nullptr;
            }
            font_ = std::make_shared<const LoadedSoundFont>(fluid_, settings, synth, sfont);
            return std::make_unique<FluidSynthInstance>(fluid_, font_, nullptr, synth, id);
        }
        const int id = fluid_.fluid_synth_add_sfont(synth, font_->sfont());
        if (id == FLUID_FAILED) {
            fluid_.delete_fluid_synth(synth);
            fluid_.delete_fluid_settings(settings);
            return nullptr;
        }
        return std::make_unique<FluidSynthInstance>(fluid_, font_, settings, synth, id);
    }

private:
    const FluidSynthApi& fluid_;
    QByteArray path_;
    std::shared_ptr<const LoadedSoundFont> font_;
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
