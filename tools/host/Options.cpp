/*
 * Turns the arguments after the program name into options_t in one left-to-right pass: flags set
 * booleans, and valued options take the next argument through the `next` lambda. A set of
 * cross-checks then runs on the finished result. Numbers go through ParseNumber, which demands
 * that the whole text be a finite strtod number, and ParseCount, which adds a whole-number test
 * and a range test on top. A repeated --rate, --seconds or similar option overwrites the earlier
 * value, --set appends, and a second bare argument is an error. The first error ends parsing with
 * its message in `error`.
 */
#include "Options.h"

#include <cmath>
#include <cstdlib>

namespace filigree::host
{
namespace
{
// Accepts only text that strtod consumes entirely and that is finite: "" and "12abc" fail, and so
// do "inf" and "nan" through isfinite; strtod's own syntax still admits forms such as "1e3".
bool ParseNumber (const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod (text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite (value);
}

// Goes through double, so "1e3" counts as 1000 while "2.5" fails the floor test; the bounds are
// checked before the cast, which keeps the conversion to long long in range.
bool ParseCount (const std::string& text, long long min, long long max, long long& value)
{
    double number = 0.0;
    if (! ParseNumber (text, number) || number != std::floor (number) || number < (double) min || number > (double) max)
        return false;
    value = (long long) number;
    return true;
}
} // namespace

// The raw string keeps the line breaks and indentation exactly as they are printed.
std::string HelpText()
{
    return R"(usage: filigree-host BUNDLE.vst3 [options]

Loads a VST3 bundle, applies the options in the order listed here, and prints
what it saw as key=value lines. Exits 0 when everything worked, 1 when
anything failed (load, layout, state, non-finite or silent output), 2 on a
usage error.

  --rate HZ             sample rate (default 44100, or the input file's)
  --block N             fixed block size, 1..1048576 (default 512)
  --block random:MAX    random block sizes from 0..MAX, starting with a 0-sample block
  --layout L            mono, mono-stereo or stereo (default stereo)
  --offline             render in offline (non-realtime) mode
  --load-state FILE     restore the plug-in state from FILE
  --program N           select program N (0-based)
  --set ID=VALUE        set a parameter (name or id) to a plain value; repeatable
  --list                list every parameter and program
  --editor N            open and close the editor N times while audio is processed (needs a display)
  --roundtrip           get, set and get the state: both gets must be byte-identical
  --input FILE          render an audio file (WAV, AIFF, FLAC, Ogg)
  --signal KIND         render a generated signal: sine, noise, impulse or sweep
    --seconds S         length (default 1)
    --frequency HZ      sine frequency (default 440)
    --amplitude A       peak amplitude (default 0.5)
    --impulse-at N      frame of the impulse (default 0)
    --seed N            seed of the noise and of random block sizes (default 1)
  --output FILE         write the rendered output as a 32-bit float WAV
  --allow-silence       accept a silent output for a non-silent input
  --save-state FILE     save the plug-in state (after rendering) to FILE
  --help                this text

  --validate            run every validation check on the bundle instead
                        (exits 1 when any fails; --seed makes a run repeatable)
    --long-seconds S    audio time of the long run's loud part (default 600)
    --skip-editor       leave out the editor check (it needs a display)
)";
}

bool ParseOptions (const std::vector<std::string>& args, options_t& options, std::string& error)
{
    // The signal settings are gathered apart from options, so --seconds, --frequency and the rest
    // may come before or after --signal.
    signal_spec_t signal;
    bool haveSignal = false;

    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // `next` moves i onto the value it takes, so the loop's ++i then lands on the argument
        // after it; it fails when the option is the last argument.
        auto next = [&] (std::string& value) {
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        // Returns false so that each branch can `return fail (...)` in a single statement.
        auto fail = [&] (const std::string& message) {
            error = message;
            return false;
        };
        std::string value;
        long long count = 0;
        double number = 0.0;

        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--list")
            options.list = true;
        else if (arg == "--roundtrip")
            options.roundTrip = true;
        else if (arg == "--offline")
            options.offline = true;
        else if (arg == "--allow-silence")
            options.allowSilence = true;
        else if (arg == "--validate")
            options.validate = true;
        else if (arg == "--skip-editor")
            options.skipEditor = true;
        else if (arg == "--long-seconds")
        {
            // 1 to 36000 seconds, that is up to ten hours of audio.
            if (! next (value) || ! ParseNumber (value, number) || number < 1.0 || number > 36000.0)
                return fail ("--long-seconds needs a length from 1 to 36000");
            options.longSeconds = number;
        }
        else if (arg == "--rate")
        {
            if (! next (value) || ! ParseNumber (value, number) || number < 8000.0 || number > 768000.0)
                return fail ("--rate needs a rate from 8000 to 768000 Hz");
            options.sampleRate = number;
        }
        else if (arg == "--block")
        {
            // The message names the two forms that ParseBlockPlan is asked to accept.
            if (! next (value) || ! ParseBlockPlan (value, options.blocks))
                return fail ("--block needs N or random:MAX with 1 <= N, MAX <= 1048576");
        }
        else if (arg == "--layout")
        {
            if (! next (value) || ! ParseChannelLayout (value, options.layout))
                return fail ("--layout needs mono, mono-stereo or stereo");
        }
        else if (arg == "--load-state")
        {
            // The path is kept as typed; Main resolves it against the working directory.
            if (! next (options.loadState))
                return fail (arg + " needs a value");
        }
        else if (arg == "--save-state")
        {
            if (! next (options.saveState))
                return fail (arg + " needs a value");
        }
        else if (arg == "--editor")
        {
            if (! next (value) || ! ParseCount (value, 1, 1000, count))
                return fail ("--editor needs a count from 1 to 1000");
            options.editorCycles = (int) count;
        }
        else if (arg == "--program")
        {
            // 0 to 1048576; the default of -1 means no program was asked for, which is what the
            // program >= 0 test further down relies on.
            if (! next (value) || ! ParseCount (value, 0, 1 << 20, count))
                return fail ("--program needs a program number");
            options.program = (int) count;
        }
        else if (arg == "--set")
        {
            if (! next (value))
                return fail ("--set needs ID=VALUE");
            const auto eq = value.find ('=');
            // eq == 0 rejects an empty id such as "=3". The value may be empty, and only the first
            // '=' splits, so "a=b=c" sets "a" to "b=c".
            if (eq == std::string::npos || eq == 0)
                return fail ("--set needs ID=VALUE, got " + value);
            options.parameters.emplace_back (value.substr (0, eq), value.substr (eq + 1));
        }
        else if (arg == "--input")
        {
            if (! next (options.inputFile))
                return fail (arg + " needs a value");
        }
        else if (arg == "--signal")
        {
            if (! next (value) || ! ParseSignalKind (value, signal.kind))
                return fail ("--signal needs sine, noise, impulse or sweep");
            haveSignal = true;
        }
        else if (arg == "--seconds")
        {
            if (! next (value) || ! ParseNumber (value, number) || number <= 0.0 || number > 3600.0)
                return fail ("--seconds needs a length above 0 and up to 3600");
            signal.seconds = number;
        }
        else if (arg == "--frequency")
        {
            // 0 Hz is allowed and gives a silent sine, since every sample is amp * sin(0); there
            // is no upper bound.
            if (! next (value) || ! ParseNumber (value, number) || number < 0.0)
                return fail ("--frequency needs a frequency of 0 Hz or more");
            signal.frequency = number;
        }
        else if (arg == "--amplitude")
        {
            // The amplitude may be zero or negative, up to a magnitude of 1000.
            if (! next (value) || ! ParseNumber (value, number) || std::fabs (number) > 1000.0)
                return fail ("--amplitude needs a number");
            signal.amplitude = number;
        }
        else if (arg == "--impulse-at")
        {
            // Up to 2^40 frames; a frame beyond the signal's length makes MakeSignal produce an
            // all-zero buffer.
            if (! next (value) || ! ParseCount (value, 0, 1LL << 40, count))
                return fail ("--impulse-at needs a frame number");
            signal.impulseAt = (int64_t) count;
        }
        else if (arg == "--seed")
        {
            // One seed drives the noise, the random block sizes and the validation, and seedGiven
            // keeps main from replacing validateSeed with a random one.
            if (! next (value) || ! ParseCount (value, 0, 0xffffffffLL, count))
                return fail ("--seed needs a number from 0 to 4294967295");
            signal.seed = (uint32_t) count;
            options.blocks.seed = (uint32_t) count;
            options.validateSeed = (uint32_t) count;
            options.seedGiven = true;
        }
        else if (arg == "--output")
        {
            if (! next (options.outputFile))
                return fail (arg + " needs a value");
        }
        else if (arg == "--no-message-pump")
            options.pumpMessages = false;
        else if (arg == "--make-minimal-pak")
        {
            if (! next (options.minimalPak))
                return fail (arg + " needs a value");
        }
        else if (! arg.empty() && arg[0] == '-')
            return fail ("unknown option " + arg);
        else if (options.bundle.empty())
            options.bundle = arg;
        else
            return fail ("only one bundle, got a second: " + arg);
    }

    // The collected signal is copied only when --signal was given, so signal settings without it
    // have no effect.
    if (haveSignal)
        options.signal = signal;
    // --help and --make-minimal-pak need no bundle and skip every check below.
    if (options.help || ! options.minimalPak.empty())
        return true;
    if (options.bundle.empty())
    {
        error = "no bundle given (see --help)";
        return false;
    }
    // Refuses --validate alongside any option that asks for rendering, listing, a round trip,
    // parameters, a program or a state file.
    if (options.validate && (options.Renders() || options.list || options.roundTrip || ! options.parameters.empty()
                             || options.program >= 0 || ! options.loadState.empty() || ! options.saveState.empty()))
    {
        error = "--validate takes only --seed, --long-seconds and --skip-editor";
        return false;
    }
    if (haveSignal && ! options.inputFile.empty())
    {
        error = "--signal and --input exclude each other";
        return false;
    }
    // --output names where rendered audio goes, so it needs something to render.
    if (! options.outputFile.empty() && ! options.Renders())
    {
        error = "--output needs --signal or --input";
        return false;
    }
    return true;
}
} // namespace filigree::host
