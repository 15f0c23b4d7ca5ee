#pragma once
// JUCE readers (ZipFile above all) open their input again by name whenever
// they want a stream. This source hands them streams over one descriptor that
// was opened and checked already (RegularFile), so nothing swapped in at the
// path afterwards is ever opened. Each stream keeps its own position and reads
// with pread: streams of one source may read on different threads at once.
#include <juce_core/juce_core.h>
#include <memory>

#include "framework/RegularFile.h"

namespace stillwater
{
class CheckedFileSource : public juce::InputSource
{
public:
    // `file` is open; its size as checked is every stream's length.
    explicit CheckedFileSource (RegularFile file);

    juce::InputStream* createInputStream() override;
    // One file has no related items: always nullptr.
    juce::InputStream* createInputStreamFor (const juce::String& relatedItemPath) override;
    juce::int64 hashCode() const override;

private:
    // Shared with the streams, which may outlive the source.
    std::shared_ptr<const RegularFile> file;
};
} // namespace stillwater
