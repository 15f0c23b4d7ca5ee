/*
 * Copies the validation options into one validation_t, then runs the ten checks on it in a fixed
 * order and times each one as time.<name> in seconds with two decimals. The count left in
 * v.failures decides result= and the exit code: 0 when it is zero, 1 otherwise.
 */
#include "Validate.h"

#include "Report.h"

#include <chrono>

namespace filigree::host
{
int RunValidation (const options_t& options)
{
    validation_t v;
    v.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (options.bundle);
    v.seed = options.validateSeed;
    v.longSeconds = options.longSeconds;
    v.editor = ! options.skipEditor;
    Put ("validate.bundle", v.bundle.getFullPathName().toStdString());
    Put ("validate.seed", v.seed);
    Put ("validate.long_seconds", v.longSeconds);

    using check_t = void (*) (validation_t&);
    const std::pair<const char*, check_t> checks[] = {
        { "info", ValidateInfo },
        { "processing", ValidateProcessing },
        { "rate_changes", ValidateRateChanges },
        { "automation", ValidateAutomation },
        { "state", ValidateState },
        { "programs", ValidatePrograms },
        { "allocation", ValidateAllocation },
        { "instances", ValidateInstances },
        { "editor", ValidateEditor },
        { "long_run", ValidateLongRun },
    };
    for (const auto& [name, check] : checks)
    {
        const auto start = std::chrono::steady_clock::now();
        // A failing check does not stop the later ones.
        check (v);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        Put (std::string ("time.") + name, fmt::format ("{:.2f}", took.count()));
    }

    Put ("validate.failures", v.failures);
    Put ("result", v.failures == 0 ? "ok" : "fail");
    return v.failures == 0 ? 0 : 1;
}
} // namespace filigree::host
