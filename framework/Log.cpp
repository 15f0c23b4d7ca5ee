#include "framework/Log.h"

#include "framework/FileLock.h"
#include "framework/LogTrim.h"
#include "framework/RegularFile.h"

#include <chrono>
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

// JUCE's file logger ends every line so; readers of old logs expect it.
constexpr const char* kLineEnd = "\r\n";

// How long a line or a trim waits while another process holds the log file's
// lock. Past it the line is written all the same and the trim is left for the
// next instance: a process stopped in the middle of either stalls no logging
// for longer.
constexpr auto kLockWait = std::chrono::milliseconds (1500);

// Lines and trims share it: once either gave up waiting for the lock, neither
// waits until one gets it at once again, so a process hung while holding it
// costs one wait, not one a line or an opening.
LockStall logStall;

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
    const auto file = RegularFile::OpenToAppend (path, 0644);
    if (! file.IsOpen())
        return false;
    // Shared: the lines of many writers go in side by side; only a trim,
    // which moves the file's bytes, waits for them and they for it.
    const FileLock lock (file.Descriptor(), FileLock::Kind::shared, kLockWait, logStall);
    return file.WriteWhole (bytes.data(), bytes.size());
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
    auto check = FileCheck::failed;
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto opened = RegularFile::OpenToAppend (logFile->Path(), 0644);
        check = opened.Check();
        if (opened.IsOpen())
        {
            TrimInPlace (opened, logFile->Path(), (uint64_t) kTrimBytes, kLockWait, logStall);
            AppendWhole (logFile->Path(), Banner());
        }
    }
    if (check == FileCheck::ok)
        return logFile;
    WriteToStandardError ("Log file " + file.getFullPathName() + " is "
                          + (check == FileCheck::notRegular ? "not a regular file" : "not writable")
                          + ": logging to standard error only");
    return nullptr;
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
