#include "framework/Log.h"

#include <cstdio>

namespace stillwater
{
namespace
{
// logMessage is protected in juce::Logger; a derived name reaches it.
struct LoggerAccess : juce::Logger
{
    static void Write (juce::Logger& logger, const juce::String& message)
    {
        (logger.*(&LoggerAccess::logMessage)) (message);
    }
};

void WriteToStandardError (const juce::String& message)
{
    std::fputs (message.toRawUTF8(), stderr);
    std::fputc ('\n', stderr);
    std::fflush (stderr);
}
} // namespace

void Log (const std::string& line)
{
    juce::Logger::writeToLog (juce::String::fromUTF8 (line.c_str(), (int) line.size()));
}

ForwardingLogger& ForwardingLogger::Instance()
{
    static ForwardingLogger* const instance = new ForwardingLogger();
    return *instance;
}

void ForwardingLogger::Install (juce::Logger* newTarget)
{
    std::lock_guard<std::mutex> lock (mutex);
    target = newTarget;
    juce::Logger::setCurrentLogger (this);
}

void ForwardingLogger::Uninstall()
{
    std::lock_guard<std::mutex> lock (mutex);
    juce::Logger::setCurrentLogger (nullptr);
    target = nullptr;
}

void ForwardingLogger::logMessage (const juce::String& message)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (target != nullptr)
        LoggerAccess::Write (*target, message);
    else
        WriteToStandardError (message);
}
} // namespace stillwater
