/*
 * Writes the archive to a sibling ".part" file and then moves it over the target, so a failed
 * write never leaves a half-written archive under the final name. Every failure deletes that temp
 * file and explains itself in `error`.
 */
#include "MinimalPak.h"

namespace filigree::host
{
bool WriteMinimalPak (const juce::File& file, std::string& error)
{
    if (! file.getParentDirectory().createDirectory())
    {
        error = "cannot create " + file.getParentDirectory().getFullPathName().toStdString();
        return false;
    }
    const juce::String text ("Placeholder archive: no images until the artwork archive is built.\n");
    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true),
                      0, "readme.txt", juce::Time::getCurrentTime());

    const auto temp = file.getSiblingFile (file.getFileName() + ".part");
    {
        juce::FileOutputStream out (temp);
        // A ".part" file left from an earlier run is rewound and truncated, so no stale bytes
        // trail the new archive; the stream closes at the end of this block, before the move.
        if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk()
            || ! builder.writeToStream (out, nullptr))
        {
            temp.deleteFile();
            error = "cannot write " + temp.getFullPathName().toStdString();
            return false;
        }
    }
    if (! temp.moveFileTo (file))
    {
        temp.deleteFile();
        error = "cannot replace " + file.getFullPathName().toStdString();
        return false;
    }
    return true;
}
} // namespace filigree::host
