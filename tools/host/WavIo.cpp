/*
 * Moves audio between files and float buffers: reading accepts only mono or stereo files whose
 * length fits an int, and writing produces 32-bit WAV. Each function returns false with a one-line
 * message in `error` on the first failing step.
 */
#include "WavIo.h"

#include <limits>

namespace filigree::host
{
bool ReadAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, std::string& error)
{
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName().toStdString();
        return false;
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "not a readable audio file: " + file.getFullPathName().toStdString();
        return false;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "input file must be mono or stereo, has " + std::to_string (reader->numChannels) + " channels";
        return false;
    }
    // The `(int)` casts below need the length to fit an int; writing `! (rate > 0.0)` also rejects
    // a NaN rate.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || ! (reader->sampleRate > 0.0))
    {
        error = "input file too long or without a sample rate";
        return false;
    }
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true))
    {
        error = "could not read " + file.getFullPathName().toStdString();
        return false;
    }
    // The caller's rate is only touched once the whole read has succeeded.
    sampleRate = reader->sampleRate;
    return true;
}

bool WriteWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, int channels, double sampleRate, std::string& error)
{
    file.getParentDirectory().createDirectory();
    // JUCE's FileOutputStream appends to an existing file, so the old file is removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
    {
        error = "cannot write " + file.getFullPathName().toStdString();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 32, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot create a WAV writer for " + file.getFullPathName().toStdString();
        return false;
    }
    // Released only after a writer exists; on the early return above, `stream` still owns and
    // frees it.
    stream.release(); // the writer owns the stream now
    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        error = "writing " + file.getFullPathName().toStdString() + " failed";
        return false;
    }
    return true;
}
} // namespace filigree::host
