#include "framework/SettingsFile.h"

#include "framework/Log.h"
#include "framework/SafeXml.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace stillwater
{
namespace
{
// The whole file, or false when it cannot be opened or read to its end.
bool ReadAll (int fd, std::string& bytes)
{
    char chunk[16384];
    for (;;)
    {
        const auto n = ::read (fd, chunk, sizeof (chunk));
        if (n == 0)
            return true;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append (chunk, (size_t) n);
    }
}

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

bool SameFile (const std::string& path, const settings_file_t& judged)
{
    struct stat now {};
    return ::stat (path.c_str(), &now) == 0 && now.st_dev == judged.device && now.st_ino == judged.inode;
}
} // namespace

settings_file_t ReadSettingsFile (const juce::File& file)
{
    settings_file_t out;
    const auto path = file.getFullPathName().toStdString();
    // Non-blocking: a FIFO put where the file belongs must not hang the caller.
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
    {
        struct stat st {};
        if (errno == ENOENT || errno == ENOTDIR || ::stat (path.c_str(), &st) != 0 || ! S_ISREG (st.st_mode))
            return out;
        out.state = SettingsFileState::unreadable; // there, but not for us
        out.device = st.st_dev;
        out.inode = st.st_ino;
        return out;
    }
    struct stat st {};
    std::string bytes;
    if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode))
    {
        ::close (fd);
        return out;
    }
    out.device = st.st_dev;
    out.inode = st.st_ino;
    const bool whole = ReadAll (fd, bytes);
    ::close (fd);
    if (whole)
        Judge (bytes, out);
    else
        out.state = SettingsFileState::unreadable;
    return out;
}

SetAsideResult SetAsideUnreadable (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    // A few rounds: another instance may set the same file aside and write the
    // defaults between our look and our move; only the file judged is moved.
    for (int round = 0; round < 3; ++round)
    {
        const auto judged = ReadSettingsFile (file);
        if (judged.state != SettingsFileState::unreadable)
            return SetAsideResult::notNeeded;
        if (! SameFile (path, judged))
            continue;
        // rename replaces an older rejected file in one step.
        if (::rename (path.c_str(), (path + ".rejected").c_str()) == 0)
        {
            Log (fmt::format ("Settings file {} not readable, set aside", path));
            return SetAsideResult::setAside;
        }
        if (judged.unsafeToParse && ::unlink (path.c_str()) == 0)
        {
            Log (fmt::format ("Settings file {} not readable, removed", path));
            return SetAsideResult::removed;
        }
        Log (fmt::format ("Settings file {} not readable, left in place", path));
        return SetAsideResult::leftInPlace;
    }
    return SetAsideResult::notNeeded;
}
} // namespace stillwater
