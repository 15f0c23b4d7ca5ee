#pragma once
// Logging. Every line goes through JUCE's current logger. Instances do not
// install their log files directly: a process-wide forwarder with its own
// mutex is the current logger, so a line logged on one instance's thread can
// never reach a log file that another instance is deleting. The same mutex
// orders the trim and banner of a newly opened log file with every line; a
// lock on the file orders them with the lines of other processes.
#include <juce_core/juce_core.h>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace stillwater
{
void Log (const std::string& line);

// Appends `bytes` to the file at `path` whole: one write on a descriptor
// opened with O_APPEND, so writers in other instances or host processes never
// overwrite it. Only a regular file (or a link to one) is written to, and a
// missing one is created, never through a link. The write holds the file's
// shared lock (waited for only so long), so that no trim in another process
// moves the file's bytes under it. False on failure.
bool AppendWhole (const std::string& path, const std::string& bytes);

// One instance's view of the log file. A line is the message and a carriage
// return and line feed, appended whole. The file is opened for every line, so
// a log file deleted or replaced meanwhile is followed, and no descriptor
// stays open in the host.
class LogFile final : public juce::Logger
{
public:
    explicit LogFile (const juce::File& file);
    const std::string& Path() const { return path; }

protected:
    void logMessage (const juce::String& message) override;

private:
    std::string path;
};

class ForwardingLogger final : public juce::Logger
{
public:
    // Bytes a log file keeps when it is opened (from the first line break in them).
    static constexpr long long kTrimBytes = 128 * 1024;
    // Lines kept while no log file is installed, oldest dropped first.
    static constexpr size_t kKeptLines = 64;
    static constexpr size_t kKeptBytes = 16 * 1024;

    // Never destroyed: a line logged during static destruction still finds it.
    // Made JUCE's current logger when first used.
    static ForwardingLogger& Instance();

    // Opens the log file at `file` under the forwarder's mutex: trims it in
    // place to its last kTrimBytes, then appends the opening banner. Anything
    // but a regular file (or a link to one) at `file` gives no log file, said
    // on standard error, and is left as it is.
    std::unique_ptr<LogFile> Open (const juce::File& file);

    // Makes `target` receive every line and installs the forwarder as JUCE's
    // current logger. A null target sends lines to standard error.
    void Install (juce::Logger* target);
    // As Install, and first writes to the file the lines kept while no log
    // file was installed. A null file keeps them.
    void InstallLogFile (LogFile* file);
    // Drops whatever target is installed, so lines go to standard error (and
    // are kept for the next log file) until the next Install. The forwarder
    // stays JUCE's current logger: without it JUCE would write them to
    // standard error itself and they could not be kept.
    void Uninstall();

protected:
    void logMessage (const juce::String& message) override;

private:
    ForwardingLogger() = default;
    void Keep (const juce::String& message);

    std::mutex mutex;
    juce::Logger* target = nullptr;
    // Lines logged with no target (standard error only), for the next log file.
    std::deque<std::string> kept;
    size_t keptBytes = 0;
};
} // namespace stillwater
