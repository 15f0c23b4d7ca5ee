/*
 * Measures how resident memory grows as the in-process processor is constructed and prepared,
 * reading /proc/self/statm after each step. MeasureMemory builds and prepares one instance, then
 * adds fifteen more and prepares those, sleeping between steps so helper threads can finish; each
 * per-instance figure is a difference divided by fifteen. DecodedImageBytes separately sums the
 * sizes of decoded images in the shared asset tables while holding their mutex.
 */
#include "Memory.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchHome.h"
#include "engine/FiligreeAudioProcessor.h"
#include "framework/Assets.h"

namespace filigree::bench
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

size_t DecodedImageBytes()
{
    std::lock_guard<std::mutex> lock (stillwater::instance_mutex);
    size_t bytes = 0;
    const auto add = [&bytes] (const stillwater::Assets& assets) {
        for (const auto& [name, image] : assets.images)
            if (image.isValid())
                bytes += (size_t) image.getWidth() * (size_t) image.getHeight()
                         * (image.getFormat() == juce::Image::SingleChannel ? 1u : 4u);
    };
    for (const auto& [resolution, assets] : stillwater::resolution_assets)
        add (assets);
    add (stillwater::shared_jpg_assets);
    return bytes;
}

void Prepare (FiligreeAudioProcessor& p)
{
    p.setRateAndBufferSizeDetails (kRate, kBlock);
    p.prepareToPlay (kRate, kBlock);
}

// Lets a preparation's helper threads finish their allocations.
void Settle() { std::this_thread::sleep_for (std::chrono::milliseconds (300)); }

// Resident size can shrink between readings, so a fall clamps to 0 instead of wrapping the
// unsigned difference.
size_t Grown (size_t now, size_t before) { return now > before ? now - before : 0; }
} // namespace

size_t ResidentBytes()
{
    std::FILE* f = std::fopen ("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf (f, "%lu %lu", &size, &resident);
    std::fclose (f);
    // The second statm field is resident pages; 25600 pages of 4096 bytes gives 100 MiB. A failed
    // read gives 0.
    return read == 2 ? (size_t) resident * (size_t) ::sysconf (_SC_PAGESIZE) : 0;
}

memory_report_t MeasureMemory()
{
    // Quality 1 is written before any instance is prepared, since preparation reads it.
    WriteQuality (1);
    memory_report_t r;
    std::vector<std::unique_ptr<FiligreeAudioProcessor>> instances;
    const size_t base = ResidentBytes();
    instances.push_back (std::make_unique<FiligreeAudioProcessor>());
    Settle();
    const size_t one = ResidentBytes();
    Prepare (*instances.front());
    Settle();
    const size_t onePrepared = ResidentBytes();
    // Image bytes are summed after the first preparation.
    r.imageBytes = DecodedImageBytes();
    while (instances.size() < 16)
        instances.push_back (std::make_unique<FiligreeAudioProcessor>());
    Settle();
    const size_t constructed = ResidentBytes();
    for (size_t i = 1; i < instances.size(); ++i)
        Prepare (*instances[i]);
    Settle();
    const size_t prepared = ResidentBytes();
    r.firstConstructed = Grown (one, base);
    r.firstPrepared = Grown (onePrepared, base);
    // The baseline is the first prepared instance, so whatever it already loaded is not charged to
    // the fifteen further ones.
    r.furtherConstructed = Grown (constructed, onePrepared) / 15;
    r.furtherPrepared = Grown (prepared, onePrepared) / 15;
    r.sixteenTotal = Grown (prepared, base);
    // Instances are destroyed here, before later work starts.
    instances.clear();
    return r;
}

std::string Mebibytes (size_t bytes)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.2f MiB", (double) bytes / (1024.0 * 1024.0));
    return text;
}
} // namespace filigree::bench
