/*
 * Checks that BlockBuffer delays audio by an exact number of samples across calls. Reset(n) makes
 * it hold n zero samples; each Process call emits held samples before the block's own and keeps
 * keep samples back for the next call. RunBlock feeds a ramp on channel 0 and its negation on
 * channel 1, so every output value names the input sample it came from and the channels must stay
 * mirrored. Cases cover the worked examples, short and empty blocks, random block sizes, clamping
 * to kMaxDelay, blocks beyond kMaxBlock and the channel and length limits of Process.
 */
#include "framework/BlockBuffer.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using stillwater::BlockBuffer;

namespace
{
// Runs one block of `values` (the same on both channels, channel 1 negated)
// through the buffer and returns channel 0.
std::vector<float> RunBlock (BlockBuffer& b, const std::vector<float>& values, int keep)
{
    // The buffer is sized to values, so an empty vector gives a zero-length block, the flush case.
    juce::AudioBuffer<float> block (2, (int) values.size());
    for (int i = 0; i < (int) values.size(); ++i)
    {
        block.setSample (0, i, values[(size_t) i]);
        block.setSample (1, i, -values[(size_t) i]);
    }
    b.Process (block, 2, (int) values.size(), keep);
    std::vector<float> out;
    for (int i = 0; i < (int) values.size(); ++i)
    {
        out.push_back (block.getSample (0, i));
        // Channel 1 must stay the exact negation, showing each channel keeps its own history.
        EXPECT_EQ (block.getSample (1, i), -out.back());
    }
    return out;
}

// Inclusive at both ends; from greater than to gives an empty vector, which the random test uses
// for zero-length blocks.
std::vector<float> Ramp (int from, int to)
{
    std::vector<float> v;
    for (int i = from; i <= to; ++i)
        v.push_back ((float) i);
    return v;
}

using V = std::vector<float>;
} // namespace

TEST (BlockBuffer, ConstantBlocksFollowTheDocumentedExamples)
{
    BlockBuffer b;
    RunBlock (b, Ramp (100, 130), 3); // history that Reset must forget

    b.Reset (3);
    EXPECT_EQ (RunBlock (b, Ramp (1, 8), 3), (V { 0, 0, 0, 1, 2, 3, 4, 5 }));
    // held is the number of samples waiting for the next block: 6, 7 and 8 here.
    EXPECT_EQ (b.held, 3);
    EXPECT_EQ (RunBlock (b, Ramp (9, 16), 3), (V { 6, 7, 8, 9, 10, 11, 12, 13 }));

    // Reset with 3 but keep 2: sample 6 is never emitted, the delay becomes 2.
    b.Reset (3);
    EXPECT_EQ (RunBlock (b, Ramp (1, 8), 2), (V { 0, 0, 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (RunBlock (b, Ramp (9, 16), 2), (V { 7, 8, 9, 10, 11, 12, 13, 14 }));

    // keep 0 emits what was held, then passes blocks through.
    b.Reset (3);
    EXPECT_EQ (RunBlock (b, Ramp (1, 8), 0), (V { 0, 0, 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (RunBlock (b, Ramp (9, 16), 0), Ramp (9, 16));

    // A new buffer holds nothing: the first block passes and holding starts.
    BlockBuffer fresh;
    // Without Reset held starts at 0, so nothing comes before the first block, which then leaves
    // 6, 7 and 8 held.
    EXPECT_EQ (RunBlock (fresh, Ramp (1, 8), 3), Ramp (1, 8));
    EXPECT_EQ (fresh.held, 3);
}

TEST (BlockBuffer, ShortAndEmptyBlocksKeepTheDelayExact)
{
    BlockBuffer b;
    b.Reset (3);
    EXPECT_EQ (RunBlock (b, Ramp (1, 8), 3), (V { 0, 0, 0, 1, 2, 3, 4, 5 }));
    // Two in, two out: 6 and 7 leave, and 8, 9, 10 are held, so held stays 3.
    EXPECT_EQ (RunBlock (b, Ramp (9, 10), 3), (V { 6, 7 }));     // shorter than the delay
    EXPECT_EQ (RunBlock (b, {}, 3), V {});                       // a host's flush block
    EXPECT_EQ (b.held, 3);
    // One in, one out: 8 leaves, 9, 10 and 11 are held.
    EXPECT_EQ (RunBlock (b, Ramp (11, 11), 3), (V { 8 }));
    EXPECT_EQ (RunBlock (b, Ramp (12, 19), 3), (V { 9, 10, 11, 12, 13, 14, 15, 16 }));
}

// Any sequence of block sizes, 0 included, gives the input delayed by exactly `keep`.
TEST (BlockBuffer, RandomBlockSizesAreAnExactDelay)
{
    std::mt19937 rng (7);
    for (const int delay : { 0, 1, 3, 17, 1023, 1024 })
    {
        SCOPED_TRACE (delay);
        BlockBuffer b;
        b.Reset (delay);
        std::vector<float> input, output;
        // Blocks of 0 to 12 samples for small delays and 0 to 3000 for large ones, so blocks both
        // shorter and longer than the delay occur.
        std::uniform_int_distribution<int> size (0, delay < 20 ? 12 : 3000);
        for (int block = 0; block < 400; ++block)
        {
            // Numbering carries on from the input so far, so output sample i must equal i + 1 -
            // delay.
            auto values = Ramp ((int) input.size() + 1, (int) input.size() + size (rng));
            input.insert (input.end(), values.begin(), values.end());
            const auto out = RunBlock (b, values, delay);
            output.insert (output.end(), out.begin(), out.end());
        }
        ASSERT_EQ (output.size(), input.size());
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], i < (size_t) delay ? 0.0f : input[i - (size_t) delay]) << "sample " << i;
    }
}

TEST (BlockBuffer, DelaysAboveCapacityAreClamped)
{
    BlockBuffer b;
    b.Reset (5000);
    EXPECT_EQ (b.held, BlockBuffer::kMaxDelay);
    // A keep of 1 << 30 is clamped to kMaxDelay as well.
    RunBlock (b, Ramp (1, 2000), 1 << 30);
    EXPECT_EQ (b.held, BlockBuffer::kMaxDelay);
    // A negative keep clamps to 0, so this block first emits the kMaxDelay held samples, starting
    // at 2001 - kMaxDelay, and nothing stays held.
    const auto out = RunBlock (b, Ramp (2001, 2010), -5);
    EXPECT_EQ (out.front(), 2001.0f - BlockBuffer::kMaxDelay);
    EXPECT_EQ (b.held, 0);
}

TEST (BlockBuffer, BlocksAboveTheDryCapacityAreProcessedWhole)
{
    BlockBuffer b;
    b.Reset (7);
    // The block exceeds kMaxBlock, yet every sample is still delayed by 7; i % 100000 keeps the
    // values exactly representable as floats.
    const int n = BlockBuffer::kMaxBlock + 12345;
    juce::AudioBuffer<float> big (1, n);
    for (int i = 0; i < n; ++i)
        big.setSample (0, i, (float) (i % 100000));
    b.Process (big, 1, n, 7);
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ (big.getSample (0, i), 0.0f);
    for (int i = 7; i < n; i += 997)
        ASSERT_EQ (big.getSample (0, i), (float) ((i - 7) % 100000)) << i;
    // The last sample out is input n - 8, the delay counted from the last index n - 1.
    EXPECT_EQ (big.getSample (0, n - 1), (float) ((n - 8) % 100000));
}

TEST (BlockBuffer, MonoTouchesChannelZeroOnlyAndDryWorksInPlace)
{
    BlockBuffer b;
    b.Reset (2);
    for (int i = 0; i < 4; ++i)
    {
        b.dry.setSample (0, i, (float) (i + 1));
        b.dry.setSample (1, i, 50.0f);
    }
    // Processing dry in place with one channel delays channel 0 by 2 and leaves channel 1's 50s
    // alone.
    b.Process (b.dry, 1, 4, 2);
    EXPECT_EQ (b.dry.getSample (0, 0), 0.0f);
    EXPECT_EQ (b.dry.getSample (0, 2), 1.0f);
    EXPECT_EQ (b.dry.getSample (0, 3), 2.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b.dry.getSample (1, i), 50.0f);

    // Channel 1 still starts from its own (cleared) history afterwards.
    b.dry.setSample (0, 0, 5.0f);
    b.dry.setSample (1, 0, 9.0f);
    b.Process (b.dry, 2, 1, 2);
    EXPECT_EQ (b.dry.getSample (0, 0), 3.0f);
    EXPECT_EQ (b.dry.getSample (1, 0), 0.0f);

    // Channel and sample counts beyond the buffer are cut to it.
    juce::AudioBuffer<float> small (1, 3);
    small.clear();
    b.Process (small, 8, 100, 2);
    EXPECT_EQ (small.getSample (0, 0), 4.0f);
}
