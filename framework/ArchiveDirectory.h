#pragma once
// JUCE's ZipFile reads, into memory and at once, everything from the central
// directory that the archive's end record names to the end of the file, and
// the whole file when it finds no end record. A sparse or hostile archive of a
// few GiB would exhaust the plug-in there, so the size of that read is worked
// out first, the way JUCE finds the record, and a larger one refused.
#include <cstdint>

#include "framework/RegularFile.h"

namespace stillwater
{
// Far above the directory of any archive we make (tens of KiB).
inline constexpr uint64_t kMaxArchiveDirectoryBytes = 16ull << 20;

// The bytes JUCE's ZipFile reads at once when it opens `archive`; -1 when the
// file cannot be read.
int64_t ArchiveDirectoryReadBytes (const RegularFile& archive);
} // namespace stillwater
