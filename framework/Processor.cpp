#include "framework/Processor.h"

#include "framework/Folders.h"
#include "framework/Log.h"
#include "framework/ProductInfo.h"
#include "framework/UpdateCheck.h"

#include <fmt/format.h>

namespace stillwater
{
namespace
{
juce::File LogFile (Errors& errors)
{
    const auto folder = DataFolder (errors);
    // Without a data folder there is nowhere to write; a logger on /dev/null
    // keeps the member valid without creating "/filigree.log".
    if (folder == juce::File())
        return juce::File ("/dev/null");
    return folder.getChildFile (fmt::format ("{}.log", kProductId));
}

juce::File PresetsFile (Errors& errors)
{
    const auto folder = ResourceFolder (errors);
    if (! folder.isDirectory())
        return {};
    return folder.getChildFile (fmt::format ("{}.presets", kProductId));
}
} // namespace

Processor::Processor() : Processor ([] (Resolution, Assets&) {}) {}

Processor::Processor (AssetsLoadedCallback onImagesLoaded)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      logger (LogFile (errors), "", 128 * 1024),
      oversampling (2)
{
    uiScale.ResetToEmpty();
    presets.Load (PresetsFile (errors));

    firstInstance = false;
    reinitSmoothers = true;
    settings.errors = &errors;
    settings.Reload();

    ForwardingLogger::Instance().Install (&logger);

    {
        std::lock_guard<std::mutex> lock (instance_mutex);
        if (instance_count.fetch_add (1) == 0)
            firstInstance = true;
        juce::ignoreUnused (onImagesLoaded);
    }

    uiScale.ResetToEmpty();
    ChooseUiScale (uiScale, resolution_assets, settings.scaling, errors);
    if (firstInstance && settings.update_check.load()) LockAndStartRemoteStatusCheck();
}

Processor::~Processor()
{
    bool lastInstance = false;
    {
        std::lock_guard<std::mutex> lock (instance_mutex);
        if (instance_count.fetch_sub (1) == 1)
        {
            lastInstance = true;
            resolution_assets.clear();
            shared_jpg_assets.images.clear();
            shared_jpg_assets.names.clear();
        }
    }
    if (lastInstance) ReleaseRemoteStatus();
    ForwardingLogger::Instance().Uninstall();
}

const juce::String Processor::getName() const { return kProductId; }

int Processor::getNumPrograms() { return presets.Count(); }

int Processor::getCurrentProgram() { return presets.current.load(); }

void Processor::setCurrentProgram (int index) { presets.Apply (index, GetValueTreeState()); }

const juce::String Processor::getProgramName (int index) { return presets.ProgramName (index); }

void Processor::CheckOutputLevel (const juce::dsp::AudioBlock<float>& block)
{
    if (! settings.automute.load (std::memory_order_relaxed))
        return;
    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        const auto* p = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const float x = p[i];
            // A non-finite sample trips it too: the comparison below would not.
            if (! (x <= 15.8f && x >= -15.8f))
            {
                errors.Set (6);
                return;
            }
        }
    }
}

std::string Processor::GetInfoText() const
{
    return fmt::format ("plugin version: {}\nbuild date: {} {}\nactive instances: {}\nsample rate (host): {} \n"
                        "sample rate (internal): {}\nprocessing mode: {}\nnominal blocksize: {}",
                        kVersionText, __DATE__, __TIME__, instance_count.load(), hostRate.load(),
                        internalRate.load(), processingMode.load(), blockSize.load());
}

bool Processor::IsBypassed()
{
    auto* p = getBypassParameter();
    return p != nullptr && p->getValue() > 0.00001f;
}
} // namespace stillwater
