// filigree_artwork OUTPUT.pak [--test]   or   filigree_artwork OUT.png --preview [scale]
// Draws every image of the packed resources at the three resolutions and
// writes them as one ZIP archive, byte for byte the same on every run.
#include <juce_graphics/juce_graphics.h>
#include <iostream>

#include "editor/Fonts.h"
#include "tools/artwork/Art.h"

namespace
{
// One output size. prefix names the archive folder and k scales design units to pixels.
struct resolution_t
{
    const char* prefix;
    float k;
};

// S is half the design size, M is the design size and L is double; e.g. the 384 × 96 logo becomes
// 192 × 48, 384 × 96 and 768 × 192 pixels.
constexpr resolution_t kResolutions[] = { { "S", 0.5f }, { "M", 1.0f }, { "L", 2.0f } };

juce::MemoryBlock Png (const juce::Image& image)
{
    juce::MemoryBlock block;
    // The stream writes into block, which it does not own.
    juce::MemoryOutputStream out (block, false);
    juce::PNGImageFormat().writeImageToStream (image, out);
    // Flushing makes the block's size match the encoded bytes before it is returned.
    out.flush();
    return block;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: filigree_artwork OUTPUT.pak [--test]\n";
        // Exit code 2 marks bad usage; write failures return 1.
        return 2;
    }
    // A relative path is resolved against the current directory.
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::String mode = argc > 2 ? juce::String (argv[2]) : juce::String();
    const bool test = mode == "--test";
    // Fonts are installed before any drawing, since the panel, logo and preview all draw text with
    // them.
    stillwater::InstallEmbeddedFonts();

    if (mode == "--preview")
    {
        // filigree_artwork OUT.png --preview [scale]: a picture of the device.
        const float k = argc > 3 ? juce::String (argv[3]).getFloatValue() : 1.0f;
        // A juce::FileOutputStream on an existing file appends, so the old PNG is deleted first.
        output.deleteFile();
        juce::FileOutputStream out (output);
        // Returns 0 only when the file opened and the whole PNG was written.
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (artwork::DrawPreview (k), out) ? 0 : 1;
    }

    // A fixed time in local fields: the archive's stored dates never change.
    const juce::Time stamp (2024, 0, 1, 12, 0, 0, 0, true);
    // Entries are collected here and written in one go after all images exist.
    juce::ZipFile::Builder zip;
    int count = 0;
    const auto add = [&] (const char* prefix, const std::string& name, const juce::Image& image)
    {
        // Level 0 stores each PNG uncompressed. The stream keeps its own copy of the bytes, and
        // the builder takes ownership of the stream.
        zip.addEntry (new juce::MemoryInputStream (Png (image), true), 0,
                      juce::String (prefix) + "/" + juce::String (name) + ".png", stamp);
        ++count;
    };

    for (const auto& r : kResolutions)
    {
        // One panel per resolution. The strips are drawn from it before its windows are cut.
        auto panel = test ? artwork::DrawTestPanel (r.k) : artwork::DrawPanel (r.k);
        for (const auto& [id, knob] : stillwater::KnobLayout)
            add (r.prefix, id, test ? artwork::DrawTestStrip (id, knob, r.k) : artwork::DrawStrip (panel, id, knob, r.k));
        if (! test)
            artwork::CutScreenWindows (panel, r.k);
        add (r.prefix, "ui", panel);
        add (r.prefix, "logo", test ? artwork::DrawTestLogo (r.k) : artwork::DrawLogo (r.k));
    }

    output.getParentDirectory().createDirectory();
    // The archive is written to a ".part" sibling and moved into place, so output never holds a
    // half-written archive and a failure leaves any earlier file unchanged.
    const auto temp = output.getSiblingFile (output.getFileName() + ".part");
    {
        // The inner scope closes the stream before the move.
        juce::FileOutputStream out (temp);
        // The stream is rewound and truncated because a leftover ".part" file would otherwise be
        // appended to.
        if (! out.openedOk() || ! (out.setPosition (0) && out.truncate().wasOk()) || ! zip.writeToStream (out, nullptr))
        {
            std::cerr << "filigree_artwork: cannot write " << temp.getFullPathName() << "\n";
            return 1;
        }
    }
    // The move replaces any existing output.
    if (! temp.moveFileTo (output))
    {
        std::cerr << "filigree_artwork: cannot write " << output.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "filigree_artwork: " << count << " images in " << output.getFullPathName() << "\n";
    return 0;
}
