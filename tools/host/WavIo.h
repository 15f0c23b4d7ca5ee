#pragma once
// Audio files in and out of a render: any format JUCE reads (WAV, AIFF, FLAC,
// Ogg Vorbis) in, 32-bit float WAV out so nothing the plug-in wrote is lost.
#include <juce_audio_formats/juce_audio_formats.h>

#include <string>

namespace filigree::host
{
bool ReadAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, std::string& error);
bool WriteWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, int channels, double sampleRate, std::string& error);
} // namespace filigree::host
