#include "framework/Log.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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

// JUCE's file logger ends every line so; readers of old logs expect it.
constexpr const char* kLineEnd = "\r\n";

std::string Banner()
{
    std::string banner;
    banner += kLineEnd;
    banner += std::string (58, '*') + kLineEnd;
    banner += kLineEnd; // the (empty) welcome line
    banner += "Log started: " + juce::Time::getCurrentTime().toString (true, true).toStdString() + kLineEnd;
    banner += kLineEnd;
    return banner;
}
} // namespace

void Log (const std::string& line)
{
    ForwardingLogger::Instance(); // current from the first line on, so lines before any log file are kept
    juce::Logger::writeToLog (juce::String::fromUTF8 (line.c_str(), (int) line.size()));
}

bool AppendWhole (const std::string& path, const std::string& bytes)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0)
    {
        const auto n = ::write (fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = false;
            break;
        }
        // A regular file takes the whole line in one write; a short write
        // (a full disk) still gets the rest, at the end.
        p += n;
        left -= (size_t) n;
    }
    ::close (fd);
    return ok;
}

LogFile::LogFile (const juce::File& file) : path (file.getFullPathName().toStdString()) {}

void LogFile::logMessage (const juce::String& message)
{
    AppendWhole (path, message.toStdString() + kLineEnd);
}

ForwardingLogger& ForwardingLogger::Instance()
{
    static ForwardingLogger* const instance = [] {
        auto* forwarder = new ForwardingLogger();
        juce::Logger::setCurrentLogger (forwarder);
        return forwarder;
    }();
    return *instance;
}

std::unique_ptr<LogFile> ForwardingLogger::Open (const juce::File& file)
{
    auto logFile = std::make_unique<LogFile> (file);
    std::lock_guard<std::mutex> lock (mutex);
    juce::FileLogger::trimFileSize (file, kTrimBytes);
    AppendWhole (logFile->Path(), Banner());
    return logFile;
}

void ForwardingLogger::Install (juce::Logger* newTarget)
{
    std::lock_guard<std::mutex> lock (mutex);
    target = newTarget;
    juce::Logger::setCurrentLogger (this);
}

void ForwardingLogger::InstallLogFile (LogFile* file)
{
    std::lock_guard<std::mutex> lock (mutex);
    target = file;
    juce::Logger::setCurrentLogger (this);
    if (file == nullptr || kept.empty())
        return;
    std::string lines;
    for (const auto& line : kept)
        lines += line + kLineEnd;
    AppendWhole (file->Path(), lines);
    kept.clear();
    keptBytes = 0;
}

void ForwardingLogger::Uninstall()
{
    std::lock_guard<std::mutex> lock (mutex);
    target = nullptr;
}

void ForwardingLogger::Keep (const juce::String& message)
{
    kept.push_back (message.toStdString());
    keptBytes += kept.back().size();
    while (kept.size() > kKeptLines || keptBytes > kKeptBytes)
    {
        keptBytes -= kept.front().size();
        kept.pop_front();
    }
}

void ForwardingLogger::logMessage (const juce::String& message)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (target != nullptr)
    {
        LoggerAccess::Write (*target, message);
        return;
    }
    WriteToStandardError (message);
    Keep (message);
}
} // namespace stillwater
