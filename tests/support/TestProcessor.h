#pragma once
// A minimal product on the framework base: one float parameter and, when
// asked for, a bypass switch.
#include "framework/Processor.h"

namespace filigree::test
{
class TestProcessor final : public stillwater::Processor
{
public:
    explicit TestProcessor (bool withBypass = true)
        : tree (*this, nullptr, juce::Identifier ("test"), MakeLayout (withBypass)), hasBypass (withBypass)
    {
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
    juce::AudioProcessorValueTreeState& GetValueTreeState() override { return tree; }
    juce::AudioProcessorParameter* getBypassParameter() const override
    {
        return hasBypass ? tree.getParameter ("bypass") : nullptr;
    }

    juce::AudioProcessorValueTreeState tree;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout MakeLayout (bool withBypass)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "level", 0.0f, 1.0f, 0.5f));
        if (withBypass)
            layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "bypass", false));
        return layout;
    }

    bool hasBypass;
};

// Collects every line logged while it is the forwarder's target.
struct CapturingLogger : juce::Logger
{
    juce::StringArray lines;
    void logMessage (const juce::String& m) override { lines.add (m); }
};

// A capturing logger that is the forwarder's target for its own lifetime, so
// a failed assertion never leaves the forwarder pointing at a dead one.
struct ScopedCapture : CapturingLogger
{
    ScopedCapture() { stillwater::ForwardingLogger::Instance().Install (this); }
    ~ScopedCapture() override { stillwater::ForwardingLogger::Instance().Uninstall(); }
};
} // namespace filigree::test
