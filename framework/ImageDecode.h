#pragma once
// Decoding of untrusted image bytes (PNG, JPEG, GIF by content) into a
// software image. Anything malformed or oversized gives an invalid image;
// decoder errors never escape (the system libpng and libjpeg are driven with
// their own error handling, not JUCE's loaders, which misbehave on bad data
// when built against the system libraries).
#include <juce_graphics/juce_graphics.h>

namespace stillwater
{
juce::Image DecodeImageData (const void* data, size_t size);

// Refused before decoding: wider or higher than this, or more pixels.
inline constexpr int64_t kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = 64 * 1024 * 1024;
} // namespace stillwater
