#pragma once
// The sequence of block sizes a render hands to the plug-in: one fixed size,
// or sizes drawn from 0..max with a seed. A random plan starts with a
// 0-sample block, as VST3 hosts send to flush parameter changes, so every
// random render covers that case.
#include <cstdint>
#include <string>
#include <vector>

namespace filigree::host
{
struct block_plan_t
{
    bool random = false;
    int size = 512; // fixed size, or the largest random size
    uint32_t seed = 1;
};

// Parses "N" (N >= 1) or "random:MAX" (MAX >= 1).
bool ParseBlockPlan (const std::string& text, block_plan_t& plan);
std::string DescribeBlockPlan (const block_plan_t& plan);

// Block sizes summing to exactly `frames`.
std::vector<int> MakeBlockSizes (const block_plan_t& plan, int64_t frames);
} // namespace filigree::host
