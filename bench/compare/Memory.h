#pragma once
// Resident memory of this process, and what the processor instances add to it.
#include <cstddef>
#include <string>

namespace filigree::bench
{
// Resident set size of this process in bytes (0 when /proc cannot be read).
size_t ResidentBytes();

struct memory_report_t
{
    size_t firstConstructed = 0; // the first instance, shared image sets included
    size_t firstPrepared = 0;    // the same after preparation at 48 kHz, quality 1
    size_t imageBytes = 0;       // decoded shared image sets (once per process)
    size_t furtherConstructed = 0; // each further instance, after construction
    size_t furtherPrepared = 0;    // each further instance, after preparation
    size_t sixteenTotal = 0;       // 16 prepared instances in one process
};

// Builds the in-process processor 16 times and measures; call before any
// other work, so that freed memory of earlier work does not hide growth.
memory_report_t MeasureMemory();

std::string Mebibytes (size_t bytes);
} // namespace filigree::bench
