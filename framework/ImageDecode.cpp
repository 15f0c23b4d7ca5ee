/*
 * Turns image bytes into a software image. The format is chosen from the bytes, never from a name.
 * ReadHeader takes the kind and the size from the header, and DecodeImageData refuses any size
 * outside the limits before a decoder runs. PNG goes through libpng's simplified API. JPEG goes
 * through two libjpeg passes, whose errors longjmp back to a cleanup branch. GIF goes through
 * JUCE's own GIF decoder. Every failure returns an invalid juce::Image.
 */
#include "framework/ImageDecode.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <jpeglib.h>

namespace stillwater
{
namespace
{
uint32_t ReadBigEndian (const uint8_t* p, int bytes) noexcept
{
    // Folds the bytes most significant first: 0x01 0x02 gives 258.
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

enum class Kind { none, png, jpeg, gif };

// Format and size from the header; Kind::none when it does not hold together.
Kind ReadHeader (const uint8_t* d, size_t n, int64_t& w, int64_t& h) noexcept
{
    static const uint8_t png[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // Needs 24 bytes: the 8-byte signature, the chunk length at 8, "IHDR" at 12, then width at 16
    // and height at 20.
    if (n >= 24 && std::equal (png, png + 8, d) && std::equal (d + 12, d + 16, "IHDR"))
    {
        w = ReadBigEndian (d + 16, 4);
        h = ReadBigEndian (d + 20, 4);
        return Kind::png;
    }
    if (n >= 10 && (std::equal (d, d + 6, "GIF87a") || std::equal (d, d + 6, "GIF89a")))
    {
        // GIF stores the screen size little-endian: bytes 0x40 0x01 give a width of 320.
        w = d[6] | (d[7] << 8);
        h = d[8] | (d[9] << 8);
        return Kind::gif;
    }
    if (n >= 4 && d[0] == 0xff && d[1] == 0xd8)
    {
        size_t p = 2;
        // Each pass needs four bytes, two for the marker and two for the segment length, before
        // either is read.
        while (p + 4 <= n)
        {
            if (d[p] != 0xff)
                return Kind::none;
            const uint8_t marker = d[p + 1];
            // A run of 0xff is fill; stepping one byte lands on the real marker.
            if (marker == 0xff) { ++p; continue; }
            // Markers without a length field are skipped by their two bytes alone.
            if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) { p += 2; continue; }
            if (marker == 0xd9 || marker == 0xda)
                return Kind::none; // scan data before any frame header
            const size_t length = ReadBigEndian (d + p + 2, 2);
            // The length counts its own two bytes, so a length below 2 cannot be right.
            if (length < 2)
                return Kind::none;
            // The SOFn frame markers, less 0xc4, 0xc8 and 0xcc, which share the range but are not
            // frames.
            const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (frame)
            {
                // The frame header is the marker (2), length (2), precision (1), height (2) and
                // width (2), so nine bytes from p; height comes before width.
                if (p + 9 > n)
                    return Kind::none;
                h = ReadBigEndian (d + p + 5, 2);
                w = ReadBigEndian (d + p + 7, 2);
                return Kind::jpeg;
            }
            // Skips the marker and the whole segment; the length already includes its own two
            // bytes.
            p += 2 + length;
        }
    }
    return Kind::none;
}

juce::Image DecodePng (const void* data, size_t size)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (! png_image_begin_read_from_memory (&png, data, size))
        return {};
    png.format = PNG_FORMAT_BGRA; // the byte order of JUCE's ARGB pixels here
    const auto w = static_cast<int> (png.width), h = static_cast<int> (png.height);
    // The limits are checked again on libpng's own reading of the size, before any pixels are
    // allocated.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || int64_t (w) * h > kMaxImagePixels)
    {
        png_image_free (&png);
        return {};
    }

    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    {
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
        if (! png_image_finish_read (&png, nullptr, bits.data, bits.lineStride, nullptr))
        {
            png_image_free (&png);
            return {};
        }
        // libpng gives straight alpha; JUCE's ARGB pixels are premultiplied.
        for (int y = 0; y < h; ++y)
        {
            auto* px = reinterpret_cast<juce::PixelARGB*> (bits.getLinePointer (y));
            for (int x = 0; x < w; ++x)
                px[x].premultiply();
        }
    }
    png_image_free (&png);
    return image;
}

struct JpegError
{
    // Comes first so that `info->err`, which points at it, can be cast back to the whole struct in
    // JpegErrorExit.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegErrorExit (j_common_ptr info)
{
    // libjpeg requires error_exit not to return; the jump goes back to the setjmp in
    // DecodeJpegInto.
    std::longjmp (reinterpret_cast<JpegError*> (info->err)->jump, 1);
}

void JpegSilent (j_common_ptr) {}
void JpegSilentLevel (j_common_ptr, int) {}

// Only plain C objects live between setjmp and longjmp.
bool DecodeJpegInto (const void* data, size_t size, juce::Image::BitmapData* bits, int64_t& w, int64_t& h)
{
    jpeg_decompress_struct info {};
    JpegError error {};
    info.err = jpeg_std_error (&error.mgr);
    error.mgr.error_exit = JpegErrorExit;
    error.mgr.output_message = JpegSilent;
    error.mgr.emit_message = JpegSilentLevel;
    // volatile: it changes after setjmp, and a longjmp must see its last value
    // (else a damaged image leaks the row).
    JSAMPLE* volatile row = nullptr;

    // Nonzero only after a longjmp: frees the row and the decoder and reports failure.
    if (setjmp (error.jump) != 0)
    {
        std::free (row);
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (data), static_cast<unsigned long> (size));
    jpeg_read_header (&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);
    w = info.output_width;
    h = info.output_height;
    // With no bitmap this is the size pass, and it succeeds only for three components. With a
    // bitmap, a size other than the bitmap's is refused.
    if (bits == nullptr || w != bits->width || h != bits->height || info.output_components != 3)
    {
        jpeg_destroy_decompress (&info);
        return bits == nullptr && info.output_components == 3;
    }

    // malloc rather than a C++ object, because the longjmp skips destructors; running out of
    // memory takes the same error path.
    row = static_cast<JSAMPLE*> (std::malloc (static_cast<size_t> (w) * 3));
    if (row == nullptr)
        JpegErrorExit (reinterpret_cast<j_common_ptr> (&info));
    for (int y = 0; y < h; ++y)
    {
        JSAMPROW rows[] = { static_cast<JSAMPROW> (row) };
        if (jpeg_read_scanlines (&info, rows, 1) != 1)
            JpegErrorExit (reinterpret_cast<j_common_ptr> (&info));
        auto* px = reinterpret_cast<juce::PixelARGB*> (bits->getLinePointer (y));
        for (int x = 0; x < w; ++x)
            px[x].setARGB (0xff, row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    jpeg_finish_decompress (&info);
    std::free (row);
    jpeg_destroy_decompress (&info);
    return true;
}

juce::Image DecodeJpeg (const void* data, size_t size, int64_t w, int64_t h)
{
    // First pass learns the output size (frame header and decoder agree on it
    // or the image is refused), second decodes into the image.
    int64_t ow = 0, oh = 0;
    // The decoder's size must equal the frame header's size, the size that was already checked
    // against the limits.
    if (! DecodeJpegInto (data, size, nullptr, ow, oh) || ow != w || oh != h)
        return {};
    juce::Image image (juce::Image::ARGB, static_cast<int> (w), static_cast<int> (h), false, juce::SoftwareImageType());
    bool ok = false;
    {
        // The bitmap data is released when this scope closes, before the image is returned.
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
        ok = DecodeJpegInto (data, size, &bits, ow, oh);
    }
    return ok ? image : juce::Image();
}
} // namespace

juce::Image DecodeImageData (const void* data, size_t size)
{
    // Null data gives an invalid image.
    if (data == nullptr)
        return {};
    int64_t w = 0, h = 0;
    const auto kind = ReadHeader (static_cast<const uint8_t*> (data), size, w, h);
    // Each side is at most 16384, so the product cannot overflow: 16384 × 16384 = 268,435,456
    // exceeds 67,108,864 and is refused.
    if (kind == Kind::none || w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels)
        return {};

    switch (kind)
    {
        case Kind::png: return DecodePng (data, size);
        case Kind::jpeg: return DecodeJpeg (data, size, w, h);
        case Kind::gif:
        {
            // false: the stream reads the caller's bytes in place without copying them.
            juce::MemoryInputStream in (data, size, false);
            return juce::GIFImageFormat().decodeImage (in);
        }
        case Kind::none: break;
    }
    return {};
}
} // namespace stillwater
