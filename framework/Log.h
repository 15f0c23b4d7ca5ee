#pragma once
// Logging. Every line goes through JUCE's current logger. Instances do not
// install their file loggers directly: a process-wide forwarder with its own
// mutex is the current logger, so a line logged on one instance's thread can
// never reach a file logger that another instance is deleting.
#include <juce_core/juce_core.h>
#include <mutex>
#include <string>

namespace stillwater
{
void Log (const std::string& line);

class ForwardingLogger final : public juce::Logger
{
public:
    // Never destroyed: a line logged during static destruction still finds it.
    static ForwardingLogger& Instance();

    // Makes `target` receive every line and installs the forwarder as JUCE's
    // current logger. A null target sends lines to standard error.
    void Install (juce::Logger* target);
    // Drops whatever target is installed and removes JUCE's current logger, so
    // lines go to standard error until the next Install.
    void Uninstall();

protected:
    void logMessage (const juce::String& message) override;

private:
    ForwardingLogger() = default;

    std::mutex mutex;
    juce::Logger* target = nullptr;
};
} // namespace stillwater
