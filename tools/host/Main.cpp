// filigree-host: loads a VST3 bundle headless and reports what it sees.
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "Commands.h"
#include "EditorCycle.h"
#include "MinimalPak.h"
#include "Options.h"
#include "Report.h"
#include "Validate.h"
#include "WavIo.h"

namespace
{
using namespace filigree::host;

// Used when neither --rate nor an input file gives a rate.
constexpr double kDefaultRate = 44100.0;

// Under Xvfb a console program gets no JUCE X error handlers; one X error
// must not end a headless run.
int IgnoreXError (Display*, XErrorEvent*) { return 0; }

// Every failure path of Run ends here, so the last line printed is result=fail and the exit code
// is 1; usage errors in main exit with 2 instead.
int Fail()
{
    Put ("result", "fail");
    return 1;
}

int Run (const options_t& options)
{
    std::string error;
    // --make-minimal-pak is handled before anything else and ends the run, so no bundle is loaded.
    if (! options.minimalPak.empty())
    {
        const juce::File pak (juce::File::getCurrentWorkingDirectory().getChildFile (options.minimalPak));
        if (! WriteMinimalPak (pak, error))
            return PutError (error), Fail();
        Put ("pak.written", pak.getFullPathName().toStdString());
        Put ("result", "ok");
        return 0;
    }

    double sampleRate = options.sampleRate.value_or (kDefaultRate);
    juce::AudioBuffer<float> fileInput;
    if (! options.inputFile.empty())
    {
        double fileRate = 0.0;
        if (! ReadAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.inputFile), fileInput, fileRate, error))
            return PutError (error), Fail();
        // The input file's rate wins, and an explicit --rate must match it exactly: --rate 48000
        // with a 44100 Hz file fails, because nothing is resampled.
        if (options.sampleRate.has_value() && *options.sampleRate != fileRate)
            return PutError (fmt::format ("the input file runs at {} Hz, not {} Hz (no resampling)", fileRate, *options.sampleRate)), Fail();
        sampleRate = fileRate;
    }

    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (options.bundle));
    // blocks.size serves as the largest block size for both Load and Prepare.
    auto plugin = HostedPlugin::Load (bundle, sampleRate, options.blocks.size, error);
    if (plugin == nullptr)
        return PutError (error), Fail();
    PrintPluginInfo (plugin->Info());
    plugin->SetMessagePumping (options.pumpMessages);

    // The layout is set before Prepare, so the plug-in is prepared with the buses it will render
    // with.
    if (! plugin->SetLayout (options.layout, error))
        return PutError (error), Fail();
    plugin->Prepare (sampleRate, options.blocks.size, options.offline);
    Put ("host.rate", sampleRate);
    Put ("host.max_block", options.blocks.size);
    Put ("host.layout", LayoutName (options.layout));
    Put ("host.offline", options.offline);

    // From here each step runs only if the previous one succeeded, in this order: state, program
    // and parameters, listing, round trip, editor, render, save; so the saved state is the one
    // after rendering.
    if (! options.loadState.empty() && ! LoadStateFile (*plugin, juce::File::getCurrentWorkingDirectory().getChildFile (options.loadState)))
        return Fail();
    if (! ApplyProgramAndParameters (*plugin, options))
        return Fail();
    PrintListing (*plugin, options.list);
    if (options.roundTrip && ! CheckStateRoundTrip (*plugin))
        return Fail();
    if (options.editorCycles > 0 && ! CycleEditors (*plugin, options.editorCycles, OutputChannels (options.layout)))
        return Fail();
    if (options.Renders() && ! RenderAndReport (*plugin, options, fileInput, sampleRate))
        return Fail();
    if (! options.saveState.empty() && ! SaveStateFile (*plugin, juce::File::getCurrentWorkingDirectory().getChildFile (options.saveState)))
        return Fail();

    // Release runs only on the success path; on failure the instance goes away when `plugin`
    // leaves scope.
    plugin->Release();
    Put ("result", "ok");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    XSetErrorHandler (IgnoreXError);

    std::vector<std::string> args (argv + 1, argv + argc);
    options_t options;
    std::string error;
    if (! ParseOptions (args, options, error))
    {
        std::fprintf (stderr, "filigree-host: %s\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs (HelpText().c_str(), stdout);
        return 0;
    }

    // A random seed is drawn only for validation without --seed; RunValidation prints it as
    // validate.seed so that a failing run can be repeated.
    if (options.validate && ! options.seedGiven)
        options.validateSeed = (uint32_t) juce::Random::getSystemRandom().nextInt();

    int result = 0;
    {
        // JUCE's GUI support lives only for this block; Run's plugin is local to Run, so it is
        // destroyed before the initialiser shuts JUCE down.
        juce::ScopedJuceInitialiser_GUI gui;
        result = options.validate ? RunValidation (options) : Run (options);
    }
    // Flushes every key=value line before the process exits.
    std::fflush (stdout);
    return result;
}
