/*
 * Shared helpers for the checks. validation_t records each result as a check line, counts
 * failures, and loads, lays out and prepares plug-in instances, so a failed load becomes a failed
 * check. output_check_t sums sample counts, non-finite and subnormal samples, and the peak over
 * every buffer passed to it. The parameter helpers all go through PluginParameters, which drops
 * the program-change parameter, so parameter counts, randomising and lookups by name leave it out.
 * PumpFor runs the message loop for a set number of milliseconds.
 */
#include "ValidateSupport.h"

#include "AudioStats.h"
#include "Report.h"

#include <cmath>

namespace filigree::host
{
namespace
{
// The id JUCE's VST3 wrapper gives the parameter that changes programs ('prst').
constexpr const char* kProgramChangeId = "1886548852";
} // namespace

// Returns ok so callers can branch on it. stdout is flushed after every check so each line is
// written out when its check ends.
bool validation_t::Expect (bool ok, const std::string& name, const std::string& detail)
{
    Put ("check." + name, ok ? "pass" : "fail");
    if (! ok)
    {
        ++failures;
        PutError (name + (detail.empty() ? std::string() : ": " + detail));
    }
    std::fflush (stdout);
    return ok;
}

std::unique_ptr<HostedPlugin> validation_t::Load (const std::string& check, ChannelLayout layout, double rate, int maxBlock)
{
    std::string error;
    auto plugin = HostedPlugin::Load (bundle, rate, maxBlock, error);
    // A layout the plug-in refuses is treated like a failed load, and error carries the reason
    // into the <check>.load failure.
    if (plugin != nullptr && ! plugin->SetLayout (layout, error))
        plugin.reset();
    if (plugin == nullptr)
    {
        Expect (false, check + ".load", error);
        return nullptr;
    }
    // Instances come back prepared at the load rate and block size, ready to process.
    plugin->Prepare (rate, maxBlock, false);
    return plugin;
}

void output_check_t::Add (const juce::AudioBuffer<float>& audio, int channels, int start, int length)
{
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* data = audio.getReadPointer (ch, start);
        for (int i = 0; i < length; ++i)
        {
            const float x = data[i];
            // Non-finite samples are counted but kept out of peak, so one NaN cannot spoil peak
            // and Audible still reflects the finite samples.
            if (! std::isfinite (x))
                ++nonFinite;
            else
            {
                if (std::fpclassify (x) == FP_SUBNORMAL)
                    ++subnormal;
                peak = std::max (peak, (double) std::fabs (x));
            }
        }
    }
    // samples counts every channel sample passed in, non-finite ones included. start and length
    // must lie inside the buffer.
    samples += (int64_t) channels * length;
}

bool output_check_t::Audible() const { return peak > kSilenceThreshold; }

std::string output_check_t::Describe() const
{
    return fmt::format ("{} samples, peak {}, {} non-finite, {} subnormal", samples, peak, nonFinite, subnormal);
}

void FillNoise (juce::AudioBuffer<float>& audio, int channels, int start, int length, std::mt19937& random, float amplitude)
{
    std::uniform_real_distribution<float> noise (-amplitude, amplitude);
    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = audio.getWritePointer (ch, start);
        for (int i = 0; i < length; ++i)
            data[i] = noise (random);
    }
}

// With one program or fewer, no parameter counts as program change. Otherwise a hosted parameter
// matches by its ID string.
bool IsProgramChangeParameter (HostedPlugin& plugin, const juce::AudioProcessorParameter& p)
{
    if (plugin.Instance().getNumPrograms() <= 1)
        return false;
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&p))
        return hosted->getParameterID() == kProgramChangeId;
    return false;
}

std::vector<juce::AudioProcessorParameter*> PluginParameters (HostedPlugin& plugin)
{
    std::vector<juce::AudioProcessorParameter*> list;
    for (auto* p : plugin.Instance().getParameters())
        if (! IsProgramChangeParameter (plugin, *p))
            list.push_back (p);
    return list;
}

void RandomiseParameters (HostedPlugin& plugin, std::mt19937& random)
{
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    const auto* bypass = plugin.Instance().getBypassParameter();
    for (auto* p : PluginParameters (plugin))
        if (p != bypass)
            p->setValueNotifyingHost (value (random));
}

juce::AudioProcessorParameter* FindParameter (HostedPlugin& plugin, const std::string& name)
{
    for (auto* p : PluginParameters (plugin))
        if (p->getName (1024).toStdString() == name)
            return p;
    return nullptr;
}

void PumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace filigree::host
