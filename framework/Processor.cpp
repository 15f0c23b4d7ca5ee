/*
 * Sets up the shared processor base and handles the program list. The constructor opens this
 * instance's log, loads the factory presets and reads the settings. Under instance_mutex it counts
 * the instance and loads the shared image sets if none are held. It then picks a UI scale and may
 * start the update check. The destructor reverses the count and frees the shared assets with the
 * last instance. Host program calls go straight to the preset bank, and CheckOutputLevel flags
 * out-of-range output with error code 6.
 */
#include "framework/Processor.h"

#include "framework/Folders.h"
#include "framework/Log.h"
#include "framework/ProductInfo.h"
#include "framework/UpdateCheck.h"

#include <fmt/format.h>
#include <emmintrin.h>

namespace stillwater
{
namespace
{
// Null when there is no data folder, and the instance then runs without a log file of its own.
std::unique_ptr<LogFile> OpenLog (Errors& errors)
{
    const auto folder = DataFolder (errors);
    if (folder == juce::File())
        return nullptr;
    return ForwardingLogger::Instance().Open (folder.getChildFile (fmt::format ("{}.log", kProductId)));
}

// An empty File when the resource folder is not a directory, so the bank then holds only
// "default".
juce::File PresetsFile (Errors& errors)
{
    const auto folder = ResourceFolder (errors);
    if (! folder.isDirectory())
        return {};
    return folder.getChildFile (fmt::format ("{}.presets", kProductId));
}
} // namespace

// The default constructor passes a callback that ignores the loaded assets.
Processor::Processor() : Processor ([] (Resolution, Assets&) {}) {}

Processor::Processor (AssetsLoadedCallback onImagesLoaded)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      logger (OpenLog (errors)),
      oversampling (2)
{
    uiScale.ResetToEmpty();
    presets.Load (PresetsFile (errors));

    firstInstance = false;
    reinitSmoothers = true;
    settings.errors = &errors;
    settings.Reload();

    preparedSinceBlock = false;
    wasPlaying = false;
    hostRate = 0;
    blockSize = 0;
    internalRate = 0;
    processingMode = 99;
    remoteStatus = RemoteStatus {};

    // From here the constructor must not throw: the forwarder points at this
    // instance's logger and the instance is counted.
    ForwardingLogger::Instance().InstallLogFile (logger.get());

    {
        std::lock_guard<std::mutex> lock (instance_mutex);
        // fetch_add returns the count before the increment, so only the instance that raises it
        // from 0 becomes first. With three instances built in turn, only the first sees 0.
        if (instance_count.fetch_add (1) == 0)
            firstInstance = true;
        // Images load only while no resolution assets are held. The last destructor clears them,
        // so a later instance loads them again.
        if (resolution_assets.empty())
        {
            try
            {
                const auto onLoaded = onImagesLoaded;
                const auto folder = ResourceFolder (errors);
                if (folder.isDirectory())
                    LoadSharedImageSets (folder, errors, onLoaded);
            }
            catch (...)
            {
                // A failed image load is kept as error code 2, because the constructor must not
                // throw once the logger is installed.
                errors.Set (2);
            }
        }
    }

    uiScale.ResetToEmpty();
    try
    {
        ChooseUiScale (uiScale, resolution_assets, settings.scaling, errors);
    }
    catch (...)
    {
        // Only an allocation can fail here; the editor still needs a usable scale.
        const display_t headless;
        // This falls back to the headless display's scale and size, with logical and physical
        // sizes equal.
        uiScale.ResetToEmpty();
        uiScale.scale = headless.scale;
        uiScale.logicalWidth = uiScale.physicalWidth = headless.logicalWidth;
        uiScale.logicalHeight = uiScale.physicalHeight = headless.logicalHeight;
    }

    // Only the first instance starts a check, so instances that live side by side do not each
    // start one.
    if (firstInstance && settings.update_check)
    {
        try
        {
            LockAndStartRemoteStatusCheck();
        }
        catch (...)
        {
            errors.Set (2);
        }
    }
}

Processor::~Processor()
{
    // It is stopped first so that its last lines are written while a log file may still be
    // installed.
    errorLines.Stop();
    bool last = false;
    {
        std::lock_guard<std::mutex> lock (instance_mutex);
        // fetch_sub returns the count before the decrement, so 1 means this was the last instance.
        last = instance_count.fetch_sub (1) == 1;
        if (last)
        {
            resolution_assets.clear();
            shared_jpg_assets.images.clear();
            shared_jpg_assets.names.clear();
        }
    }
    // Cancels a running check and joins its thread, outside instance_mutex.
    if (last)
        ReleaseRemoteStatus();
    // Every destruction, whoever installed the current logger: the remaining
    // instances log to standard error until another one is constructed.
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
    const auto samples = block.getNumSamples();
    // Each channel is scanned in turn, and the first one holding a sample outside ±15.8 (or a NaN)
    // sets code 6 and ends the scan.
    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        const float* p = block.getChannelPointer (c);
        // Written so that a NaN fails too: the plain comparisons would pass it.
        // Four samples per step: a lane stays all ones while its samples are in range.
        __m128 ok = _mm_castsi128_ps (_mm_set1_epi32 (-1));
        const __m128 hi = _mm_set1_ps (15.8f), lo = _mm_set1_ps (-15.8f);
        size_t i = 0;
        for (; i + 4 <= samples; i += 4)
        {
            const __m128 x = _mm_loadu_ps (p + i);
            ok = _mm_and_ps (ok, _mm_and_ps (_mm_cmple_ps (x, hi), _mm_cmpge_ps (x, lo)));
        }
        // All four lanes must still be all ones. Example: with 6 samples, one step covers 0–3 and
        // the loop below checks 4 and 5. With fewer than 4 samples, `ok` stays all ones and the
        // tail alone decides.
        bool inRange = _mm_movemask_ps (ok) == 0xf;
        for (; i < samples; ++i)
            inRange &= (p[i] <= 15.8f) & (p[i] >= -15.8f);
        if (! inRange)
        {
            errors.SetOnAudioThread (6);
            return;
        }
    }
}

std::string Processor::GetInfoText() const
{
    // __DATE__ and __TIME__ are when this source file was compiled.
    return fmt::format ("plugin version: {}\nbuild date: {} {}\nactive instances: {}\nsample rate (host): {} \n"
                        "sample rate (internal): {}\nprocessing mode: {}\nnominal blocksize: {}",
                        kVersionText, __DATE__, __TIME__, instance_count.load(), hostRate.load(),
                        internalRate.load(), processingMode.load(), blockSize.load());
}

bool Processor::IsBypassed()
{
    auto* p = getBypassParameter();
    // This uses the same 1e-5 threshold as ToggleBypass, so the two agree on which values count as
    // bypassed.
    return p != nullptr && p->getValue() > 0.00001f;
}
} // namespace stillwater
