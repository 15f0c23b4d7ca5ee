#include "framework/SettingsFile.h"

#include "framework/Log.h"
#include "framework/RegularFile.h"
#include "framework/SafeXml.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace stillwater
{
namespace
{
// A refused write is logged once, and again only after a write went through:
// every access to an outsized file would otherwise add a line.
std::atomic<bool> writeRefused { false };

// The markup of bytes that are not text, for the safety scan, which looks at ASCII only.
juce::String AsciiOnly (const char* data, size_t size)
{
    std::string ascii (data, size);
    for (auto& c : ascii)
        if (c == 0 || static_cast<unsigned char> (c) >= 0x80)
            c = '?';
    return juce::String (ascii.c_str());
}

void Judge (const std::string& bytes, settings_file_t& out)
{
    if (bytes.empty())
    {
        out.state = SettingsFileState::empty;
        return;
    }
    out.state = SettingsFileState::unreadable;
    const char* data = bytes.data();
    size_t size = bytes.size();
    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0) // JUCE's reader skips a UTF-8 mark too
    {
        data += 3;
        size -= 3;
    }
    // JUCE's reader stops at a NUL byte and decodes invalid UTF-8 into other characters.
    const bool valid = std::memchr (data, 0, size) == nullptr && juce::CharPointer_UTF8::isValidString (data, (int) size);
    const auto text = valid ? juce::String::fromUTF8 (data, (int) size) : AsciiOnly (data, size);
    out.unsafeToParse = ! IsSafeToParse (text);
    if (! valid)
        return;
    auto document = ParseXmlSafely (text);
    // JUCE matches the root ignoring case.
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase ("PROPERTIES")
        || ! HoldsAllMarkup (text, *document))
        return;
    // JUCE's properties file passes over a value without a name.
    for (auto* value : document->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name").isEmpty())
            return;
    out.document = std::move (document);
    out.state = SettingsFileState::readable;
}

// Whether rename failed only because an older rejected entry of another type
// (a folder against a file) is in the way.
bool TypeClash (int error) { return error == EISDIR || error == ENOTDIR || error == ENOTEMPTY || error == EEXIST; }

// Removes an older rejected entry: a file or link, or an empty folder. A
// folder with something in it is never emptied.
bool ClearOlderRejected (const std::string& rejected)
{
    struct stat st {};
    if (::lstat (rejected.c_str(), &st) != 0)
        return false;
    return S_ISDIR (st.st_mode) ? ::rmdir (rejected.c_str()) == 0 : ::unlink (rejected.c_str()) == 0;
}
} // namespace

settings_file_t ReadSettingsFile (const juce::File& file)
{
    settings_file_t out;
    const auto path = file.getFullPathName().toStdString();
    // The entry itself is what a set-aside moves.
    struct stat entry {};
    if (::lstat (path.c_str(), &entry) != 0)
        return out;
    out.device = entry.st_dev;
    out.inode = entry.st_ino;
    out.isFolder = S_ISDIR (entry.st_mode);
    std::string bytes;
    switch (RegularFile::OpenToRead (path, kSettingsFileCap).ReadAll (bytes))
    {
        case FileCheck::ok: Judge (bytes, out); break;
        case FileCheck::missing: break; // gone since the look
        case FileCheck::notRegular:
        case FileCheck::tooLarge:
        case FileCheck::failed: out.state = SettingsFileState::unreadable; break;
    }
    return out;
}

juce::StringPairArray SettingsValuesOf (const juce::XmlElement& document)
{
    juce::StringPairArray values (false);
    for (auto* value : document.getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = value->getStringAttribute ("name");
        if (name.isEmpty())
            continue;
        const auto* child = value->getFirstChildElement();
        values.set (name, child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                           : value->getStringAttribute ("val"));
    }
    return values;
}

bool WriteSettingsFile (const juce::File& file, const juce::StringPairArray& values)
{
    juce::XmlElement document ("PROPERTIES");
    for (int i = 0; i < values.size(); ++i)
    {
        auto* value = document.createNewChildElement ("VALUE");
        value->setAttribute ("name", values.getAllKeys()[i]);
        // A value that reads as XML is stored as an element, as the properties format does.
        if (auto child = ParseXmlSafely (values.getAllValues()[i]))
            value->addChildElement (child.release());
        else
            value->setAttribute ("val", values.getAllValues()[i]);
    }
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;
    // A file past the read cap would be set aside at the next access, and the
    // user's values with it: such a write is refused and the file kept.
    juce::MemoryOutputStream text;
    document.writeTo (text, {});
    if ((uint64_t) text.getDataSize() > kSettingsFileCap)
    {
        if (! writeRefused.exchange (true))
            Log (fmt::format ("Settings file {} not written: it would be larger than {} bytes",
                              file.getFullPathName().toStdString(), kSettingsFileCap));
        return false;
    }
    if (! document.writeTo (file, {}))
        return false;
    writeRefused = false;
    return true;
}

SetAsideResult SetAside (const juce::File& file, const settings_file_t& judged)
{
    const auto path = file.getFullPathName().toStdString();
    const auto rejected = path + ".rejected";
    // Only the entry judged is moved: anything put there since is judged anew.
    struct stat now {};
    if (::lstat (path.c_str(), &now) != 0 || now.st_dev != judged.device || now.st_ino != judged.inode)
        return SetAsideResult::changed;
    // rename replaces an older rejected file in one step.
    const auto move = [&] { return ::rename (path.c_str(), rejected.c_str()) == 0 ? 0 : errno; };
    int error = move();
    if (TypeClash (error) && ClearOlderRejected (rejected))
        error = move();
    if (error == 0)
    {
        Log (fmt::format ("Settings file {} not readable, set aside", path));
        return SetAsideResult::setAside;
    }
    if (error == ENOENT) // another process moved it already
        return SetAsideResult::changed;
    if (judged.unsafeToParse && ! judged.isFolder && ::unlink (path.c_str()) == 0)
    {
        Log (fmt::format ("Settings file {} not readable, removed", path));
        return SetAsideResult::removed;
    }
    Log (fmt::format ("Settings file {} not readable, left in place", path));
    return SetAsideResult::leftInPlace;
}
} // namespace stillwater
