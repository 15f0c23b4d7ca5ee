#pragma once
// The trim of a long log file when an instance opens it. Other host processes
// may be appending to the file meanwhile, so it is trimmed in place: a copy
// swapped in for the file would drop every line appended to the old one
// while the copy was made.
#include "framework/FileLock.h"
#include "framework/RegularFile.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace stillwater
{
// Keeps the last `keepBytes` of the log file `file` (opened at `path` to
// append) as JUCE's FileLogger::trimFileSize keeps them: from the first line
// break in them, which stays; nothing is cut when a NUL byte or the end comes
// first. The kept bytes move to the start of the same file under an exclusive
// lock, which every append waits for. The lock is taken only when the file is
// longer than `keepBytes`; when it is not had within `wait` (or at once, while
// `stall` remembers a wait that ran out), the trim is left for the next instance.
void TrimInPlace (const RegularFile& file, const std::string& path, uint64_t keepBytes, std::chrono::milliseconds wait,
                  LockStall& stall);
} // namespace stillwater
