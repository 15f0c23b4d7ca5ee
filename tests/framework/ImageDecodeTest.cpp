/*
 * Tests that stillwater::DecodeImageData turns PNG and JPEG bytes made by JUCE's own encoders back
 * into images of the right size and colours. It also checks that null, foreign, truncated or
 * byte-damaged input gives either an invalid image or one of sane size, and never a crash. Encode
 * runs a JUCE format into a memory block, and Quadrants builds the 8x6 source image that both
 * tests encode.
 */
#include "framework/ImageDecode.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock Encode (juce::ImageFileFormat&& format, const juce::Image& image)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    format.writeImageToStream (image, out);
    // Flushing makes the block hold exactly the bytes written before it is returned, so its size
    // is the encoded length.
    out.flush();
    return block;
}

juce::Image Quadrants (juce::Image::PixelFormat format)
{
    // Each quarter below is 4x3, so x < 4 and y < 3 picks the top-left one.
    juce::Image img (format, 8, 6, true, juce::SoftwareImageType());
    img.clear ({ 0, 0, 4, 3 }, juce::Colour (0xffff0000));
    img.clear ({ 4, 0, 4, 3 }, juce::Colour (0xff00ff00));
    img.clear ({ 0, 3, 4, 3 }, juce::Colour (0xff0000ff));
    // Only ARGB can hold alpha, so the RGB (JPEG) image gets opaque white there instead.
    img.clear ({ 4, 3, 4, 3 }, format == juce::Image::ARGB ? juce::Colour (0x80ffffff) : juce::Colour (0xffffffff));
    return img;
}
} // namespace

TEST (ImageDecode, PngAndJpegKeepSizeAndColours)
{
    const auto png = Encode (juce::PNGImageFormat(), Quadrants (juce::Image::ARGB));
    const auto a = stillwater::DecodeImageData (png.getData(), png.getSize());
    ASSERT_TRUE (a.isValid());
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 8, 6));
    EXPECT_EQ (a.getPixelAt (1, 1).getARGB(), 0xffff0000u);
    EXPECT_EQ (a.getPixelAt (6, 1).getARGB(), 0xff00ff00u);
    EXPECT_EQ (a.getPixelAt (1, 4).getARGB(), 0xff0000ffu);
    EXPECT_EQ (a.getPixelAt (6, 4).getAlpha(), 0x80);
    // The half-transparent pixel comes back premultiplied, so its red may drift by rounding; hence
    // the tolerance.
    EXPECT_NEAR (a.getPixelAt (6, 4).getRed(), 0xff, 5); // premultiplied round trip

    auto jpeg = juce::JPEGImageFormat();
    // Full quality keeps the lossy colours inside the loose bounds below: (0,0) is in the red
    // quarter and (7,5) in the white one.
    jpeg.setQuality (1.0f);
    const auto jpg = Encode (std::move (jpeg), Quadrants (juce::Image::RGB));
    const auto b = stillwater::DecodeImageData (jpg.getData(), jpg.getSize());
    ASSERT_TRUE (b.isValid());
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 0, 8, 6));
    EXPECT_GT (b.getPixelAt (0, 0).getRed(), 200);
    EXPECT_LT (b.getPixelAt (0, 0).getGreen(), 60);
    EXPECT_GT (b.getPixelAt (7, 5).getBlue(), 200);
}

TEST (ImageDecode, DamagedDataGivesInvalidImagesNotCrashes)
{
    const auto png = Encode (juce::PNGImageFormat(), Quadrants (juce::Image::ARGB));
    const auto jpg = Encode (juce::JPEGImageFormat(), Quadrants (juce::Image::RGB));
    // A nonzero size with a null pointer must not be read.
    EXPECT_FALSE (stillwater::DecodeImageData (nullptr, 10).isValid());
    EXPECT_FALSE (stillwater::DecodeImageData ("GIF89a", 6).isValid());

    // Every truncation and a damaged byte at every position: whatever comes
    // back must be a sane image or none.
    for (const auto* source : { &png, &jpg })
    {
        // Every prefix length from empty to one byte short of the whole file.
        for (size_t n = 0; n < source->getSize(); ++n)
        {
            const auto img = stillwater::DecodeImageData (source->getData(), n);
            EXPECT_TRUE (! img.isValid() || img.getWidth() == 8);
        }
        juce::Random random (7);
        for (size_t p = 0; p < source->getSize(); ++p)
        {
            auto bytes = *source;
            // nextInt (255) gives 0..254, so the mask is 1..255 and the byte always changes.
            static_cast<uint8_t*> (bytes.getData())[p] ^= static_cast<uint8_t> (1 + random.nextInt (255));
            const auto img = stillwater::DecodeImageData (bytes.getData(), bytes.getSize());
            // A damaged header may claim other dimensions, so only the bounds are checked.
            EXPECT_TRUE (! img.isValid() || (img.getWidth() <= stillwater::kMaxImageSide && img.getHeight() > 0));
        }
    }
}
