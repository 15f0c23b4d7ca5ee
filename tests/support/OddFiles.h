#pragma once
// Things that can stand where one of our files belongs and are not what they
// seem: each must be refused quickly, without hanging or reading without end.
#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

namespace filigree::test
{
enum class Odd
{
    fifo,
    directory,
    linkToDevZero,
    danglingLink,
    sparseHuge, // past every cap, and past what a 32-bit int holds
};

struct odd_file_t
{
    Odd kind;
    const char* name;
};

// Every kind, named for test output.
const std::vector<odd_file_t>& OddFiles();

// Puts `kind` at `path`, whose folder must exist and where nothing stands yet.
// False (with the reason in the test output) when it could not.
bool PlaceOddFile (Odd kind, const juce::File& path);

// The size of the sparse file.
inline constexpr uint64_t kSparseHugeBytes = 5ull << 30;
} // namespace filigree::test
