#pragma once
// The thread that writes the lines of error codes set on the audio thread,
// which may not wait for the log file. One thread serves every watched Errors
// of the host process and runs only while there is one, so no thread of ours
// outlives the last instance (or the library, when a host unloads it).
#include "framework/Errors.h"

namespace stillwater
{
class ErrorLineWriter
{
public:
    // How long an audio-thread error waits for its line, at most.
    static constexpr int kPeriodMs = 100;

    // Watches `errors` from now until Stop.
    explicit ErrorLineWriter (Errors& errors);
    ~ErrorLineWriter() { Stop(); }
    ErrorLineWriter (const ErrorLineWriter&) = delete;
    ErrorLineWriter& operator= (const ErrorLineWriter&) = delete;

    // Writes the lines still pending; from then on `errors` is not looked at.
    // Only the first call does anything.
    void Stop();

private:
    Errors& errors;
    bool watching = true;
};
} // namespace stillwater
