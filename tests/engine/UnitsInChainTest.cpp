// The four modulation units as the chain runs them: each changes the sound at
// full mix, stands still with its mix at 0, and falls silent on a DSP reset.
#include "ProcessorRig.h"

#include <functional>
#include <string>
#include <gtest/gtest.h>

#include "engine/dsp/FormantBank.h"
#include "engine/dsp/OptoPhaser.h"
#include "engine/dsp/ZoomerFlanger.h"

using namespace filigree::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

using fingerprint_t = std::vector<double>;

// What moves inside a unit while it runs: its audio history and its oscillators.
fingerprint_t VoiceState (const FiligreeAudioProcessor& p)
{
    fingerprint_t f;
    for (int k = 0; k < FormantBank::kFilters; ++k)
    {
        const auto state = p.formantBank->FilterState (k);
        for (int c = 0; c < 2; ++c)
            f.insert (f.end(), { state.x1[c], state.x2[c], state.y1[c], state.y2[c] });
    }
    return f;
}

fingerprint_t ZoomerState (const FiligreeAudioProcessor& p)
{
    const auto& z = *p.zoomerFlanger;
    return { z.phase, (double) z.writeIndex, z.last.left, z.last.right };
}

fingerprint_t ChorusState (const FiligreeAudioProcessor& p)
{
    fingerprint_t f;
    for (const auto& unit : p.ensembles)
    {
        for (const auto& m : unit.modulators)
            f.insert (f.end(), { m.sinePhase, m.triPhase });
        for (const auto& line : unit.delayLines)
            f.insert (f.end(), { line.readPos, (double) line.writeIdx });
    }
    return f;
}

fingerprint_t PhaserState (const FiligreeAudioProcessor& p)
{
    const auto& o = *p.optoPhaser;
    fingerprint_t f { o.lfoPhase, o.ripplePhase, o.position[0], o.position[1], o.feedbackTapA[0], o.feedbackTapB[1] };
    for (int k = 0; k < 4; ++k)
        f.insert (f.end(), { o.stageX[k][0], o.stageX[k][1], o.stageY[k][0], o.stageY[k][1] });
    return f;
}

struct unit_case_t
{
    const char* name;
    const char* mix;
    std::function<fingerprint_t (const FiligreeAudioProcessor&)> state;
};

const unit_case_t kUnits[] = {
    { "voice", "voice.mix", VoiceState },
    { "zoomer", "zoomer.mix", ZoomerState },
    { "chorus", "chorus.mix", ChorusState },
    { "phaser", "phaser.mix", PhaserState },
};

// Every unit's mix at 0 except `on`, which is at 100; no reverb, which is not part of this chain.
void SoloMix (ProcessorRig& rig, const char* on)
{
    for (const auto& u : kUnits)
        rig.Set (u.mix, on != nullptr && std::string (u.mix) == on ? 100.0f : 0.0f);
    rig.Set ("reverb.mix", 0.0f);
}

channels_t StereoSine (int length)
{
    return { Sine (length, 220.0 / kRate, 0.4f), Sine (length, 330.0 / kRate, 0.4f) };
}

channels_t Silence (int length)
{
    return { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
}

float MaxAbs (const channels_t& channels)
{
    float m = 0.0f;
    for (const auto& c : channels)
        for (float x : c)
            m = std::max (m, std::abs (x));
    return m;
}
} // namespace

TEST (UnitsInChain, FullMixChangesTheSoundAndStaysFinite)
{
    const int length = (int) kRate / 2;
    const auto input = StereoSine (length);
    for (int quality : { 0, 1 })
    {
        ProcessorRig dryRig (quality);
        dryRig.Prepare (kRate, kBlock);
        SoloMix (dryRig, nullptr);
        const auto dry = dryRig.Run (input, { kBlock });
        ASSERT_TRUE (NotSilent (dry[0]));

        for (const auto& unit : kUnits)
        {
            SCOPED_TRACE (testing::Message() << unit.name << ", quality " << quality);
            ProcessorRig rig (quality);
            rig.Prepare (kRate, kBlock);
            SoloMix (rig, unit.mix);
            const auto wet = rig.Run (input, { kBlock });

            float difference = 0.0f;
            bool finite = true;
            for (size_t c = 0; c < wet.size(); ++c)
                for (size_t i = 0; i < wet[c].size(); ++i)
                {
                    finite = finite && std::isfinite (wet[c][i]);
                    difference = std::max (difference, std::abs (wet[c][i] - dry[c][i]));
                }
            EXPECT_TRUE (finite);
            EXPECT_GT (difference, 1e-2f);
            EXPECT_EQ (rig.p->errors.Get(), 0);
        }
    }
}

TEST (UnitsInChain, UnitWithMixAtZeroIsFrozenWhileTheOthersRun)
{
    const auto input = StereoSine (kBlock * 8);
    for (const auto& unit : kUnits)
    {
        SCOPED_TRACE (unit.name);
        ProcessorRig rig;
        rig.Prepare (kRate, kBlock);
        rig.Set ("reverb.mix", 0.0f);
        for (const auto& u : kUnits)
            rig.Set (u.mix, 100.0f);
        rig.Run (input, { kBlock }); // every unit has run and holds audio

        // Let the smoothed mix fall well below the gate before looking.
        rig.Set (unit.mix, 0.0f);
        rig.Run (StereoSine ((int) kRate / 2), { kBlock });

        const auto before = unit.state (*rig.p);
        rig.Run (input, { kBlock, 17, 100 });
        EXPECT_EQ (unit.state (*rig.p), before);

        // The same look sees the unit move as soon as its mix is up again.
        rig.Set (unit.mix, 100.0f);
        rig.Run (input, { kBlock });
        EXPECT_NE (unit.state (*rig.p), before);
    }
}

TEST (UnitsInChain, ResetSilencesEveryUnitAtOnce)
{
    const auto input = StereoSine ((int) kRate / 4);
    const auto silence = Silence (kBlock * 4);
    for (const auto& unit : kUnits)
    {
        SCOPED_TRACE (unit.name);
        // Two processors with the same history; only one is reset.
        ProcessorRig kept;
        ProcessorRig reset;
        for (auto* rig : { &kept, &reset })
        {
            rig->Prepare (kRate, kBlock);
            SoloMix (*rig, unit.mix);
            rig->Set ("grit", 0.0f); // no noise floor: silence in can give silence out
            rig->Run (input, { kBlock });
        }

        // Without the reset the unit still rings, so the silence below is the reset's doing.
        EXPECT_GT (MaxAbs (kept.Run (silence, { kBlock })), 1e-3f);

        // The phaser's own noise floor (about 1e-5 at most) is all that may remain.
        reset.p->ResetDspState();
        EXPECT_LT (MaxAbs (reset.Run (silence, { kBlock })), 1e-4f);
        EXPECT_EQ (reset.p->errors.Get(), 0);
    }
}
