#include "framework/Log.h"

#include <cstdio>

namespace stillwater
{
void Log (const std::string& line)
{
    juce::Logger::writeToLog (juce::String::fromUTF8 (line.c_str(), (int) line.size()));
}

ForwardingLogger& ForwardingLogger::Instance()
{
    static ForwardingLogger instance;
    return instance;
}

void ForwardingLogger::Install (juce::Logger* newTarget)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        target = newTarget;
    }
    juce::Logger::setCurrentLogger (this);
}

void ForwardingLogger::Uninstall()
{
    juce::Logger::setCurrentLogger (nullptr);
    std::lock_guard<std::mutex> lock (mutex);
    target = nullptr;
}

void ForwardingLogger::logMessage (const juce::String& message)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (target != nullptr)
    {
        // logMessage is protected; writeToLog through the base reaches it.
        juce::Logger* const t = target;
        struct Access : juce::Logger
        {
            static void Write (juce::Logger& l, const juce::String& m) { (l.*(&Access::logMessage)) (m); }
        };
        Access::Write (*t, message);
        return;
    }
    std::fputs (message.toRawUTF8(), stderr);
    std::fputc ('\n', stderr);
    std::fflush (stderr);
}
} // namespace stillwater
