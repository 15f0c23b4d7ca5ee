/*
 * Turns the text form of a block plan into a block_plan_t, back into text, and into the list of
 * block sizes a render walks through. Random lists come from a std::mt19937 seeded with the plan's
 * seed, so the same plan and frame count always give the same sizes.
 */
#include "BlockPlan.h"

#include <algorithm>
#include <random>

namespace filigree::host
{
namespace
{
constexpr int kLargestBlock = 1 << 20;

// Accepts only 1 to 8 ASCII digits, so signs, spaces and numbers too large for std::stol never
// reach it. "0512" gives 512, while "0" and anything above 1048576 are refused.
bool ParseSize (const std::string& text, int& size)
{
    if (text.empty() || text.size() > 8 || ! std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long value = std::stol (text);
    if (value < 1 || value > kLargestBlock)
        return false;
    size = (int) value;
    return true;
}
} // namespace

bool ParseBlockPlan (const std::string& text, block_plan_t& plan)
{
    const std::string prefix = "random:";
    if (text.rfind (prefix, 0) == 0)
    {
        plan.random = true;
        return ParseSize (text.substr (prefix.size()), plan.size);
    }
    plan.random = false;
    return ParseSize (text, plan.size);
}

std::string DescribeBlockPlan (const block_plan_t& plan)
{
    // The seed is not part of the text.
    return plan.random ? "random:" + std::to_string (plan.size) : std::to_string (plan.size);
}

std::vector<int> MakeBlockSizes (const block_plan_t& plan, int64_t frames)
{
    std::vector<int> sizes;
    if (! plan.random)
    {
        // With a fixed plan, 1000 frames at size 512 give {512, 488}, and zero frames give an
        // empty list.
        for (int64_t done = 0; done < frames; done += plan.size)
            sizes.push_back ((int) std::min<int64_t> (plan.size, frames - done));
        return sizes;
    }

    std::mt19937 engine (plan.seed);
    // The leading zero-size block is added even when frames is 0.
    sizes.push_back (0);
    for (int64_t done = 0; done < frames;)
    {
        // Drawn from the full 0..max range; the remainder caps the last block.
        const int drawn = (int) (engine() % (uint32_t) (plan.size + 1));
        const int size = (int) std::min<int64_t> (drawn, frames - done);
        sizes.push_back (size);
        done += size;
    }
    return sizes;
}
} // namespace filigree::host
