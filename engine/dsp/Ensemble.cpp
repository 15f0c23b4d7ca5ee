#include "engine/dsp/Ensemble.h"

#include "engine/dsp/EnsembleRecipes.h"

namespace stillwater
{
using namespace ensemble_recipes;

namespace
{
__m128 RunChain (std::vector<EnsFilter>& chain, __m128 x) noexcept
{
    for (auto& s : chain)
        x = s.Step (x);
    return x;
}
} // namespace

Ensemble::Ensemble (EnsembleModel modelIn, uint64_t rateIn) : rate (rateIn)
{
    SetModel (modelIn);
    PreRoll();
}

void Ensemble::SetModel (EnsembleModel newModel)
{
    if (model == newModel)
        return;
    voiceCount = 0;
    model = newModel;
    delayLines.clear();
    modulators.clear();
    voiceChain.clear();
    fullToneChain.clear();
    zeroToneChain.clear();
    if (newModel >= kEnsembleModelCount)
        return;

    const recipe_t& r = kRecipes[newModel];
    delayLines.reserve (r.voices);
    modulators.reserve (r.voices);
    for (uint32_t v = 0; v < r.voices; ++v)
        delayLines.emplace_back (EnsDelayLine::SamplesFor (r.delayMs[v], rate));
    for (uint32_t v = 0; v < r.voices; ++v)
    {
        const mod_row_t& m = r.mods[v];
        modulators.emplace_back (m.d1, m.f1, m.d2, m.f2, rate, m.p1, m.p2, m.clip, m.clipLimit);
    }

    noiseLevel = r.noiseLevel;
    const auto design = [this] (std::vector<EnsFilter>& chain, const section_row_t* rows, uint32_t count) {
        chain.resize (count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const section_row_t& s = rows[i];
            switch (s.kind)
            {
                case section_kind_t::lowpass: DesignLowpass (chain[i], rate, s.f, s.q); break;
                case section_kind_t::highpass: DesignHighpass (chain[i], rate, s.f, s.q); break;
                case section_kind_t::peak: DesignPeak (chain[i], rate, s.f, s.q, s.gainDb); break;
                case section_kind_t::highShelf: DesignHighShelf (chain[i], rate, s.f, s.q, s.gainDb); break;
                case section_kind_t::lowShelf: DesignLowShelf (chain[i], rate, s.f, s.q, s.gainDb); break;
            }
        }
    };
    design (voiceChain, r.voiceChain, r.voiceSections);
    design (fullToneChain, r.fullChain, r.fullSections);
    design (zeroToneChain, r.zeroChain, r.zeroSections);

    toneGain0 = r.g0;
    toneGain50 = r.g50;
    toneGain100 = r.g100;
    voiceCount = (uint32_t) delayLines.size();
}

void Ensemble::PreRollModulator (EnsModulator& m, uint64_t steps) noexcept
{
    for (uint64_t n = 0; n < steps; ++n)
        m.Advance();
}

void Ensemble::PreRoll() noexcept
{
    // Inline on purpose: measured no slower than one thread per modulator,
    // and it may run on the audio thread (a re-preparation at transport start).
    for (auto& m : modulators)
        PreRollModulator (m, rate / 4);
}

void Ensemble::Tick (float& left, float& right, float noise) noexcept
{
    if (model >= kEnsembleModelCount)
        return;

    // The speed stays double: see EnsDelayLine::MoveRead. Each voice's read head
    // moves just before the voice reads (the model below reads every voice once).
    double speed[4];
    for (uint32_t k = 0; k < voiceCount; ++k)
        speed[k] = modulators[k].Step();

    float L = left, R = right;
    if (gritAmount > 1e-5f)
    {
        const float e = gritAmount * (noise * noiseLevel);
        L += e;
        R += e;
    }

    struct voices_t
    {
        EnsDelayLine* lines;
        const double* speed;
        // The voice lines are built without the crossing fade.
        float Process (uint32_t k, float x) const noexcept
        {
            lines[k].MoveRead (speed[k]);
            return lines[k].ProcessUnfaded (x);
        }
    } d { delayLines.data(), speed };
    float outL = 0.0f, outR = 0.0f;
    switch (model)
    {
        case 0:
        case 1:
        case 2:
        {
            const float v0 = d.Process (0, L), v1 = d.Process (1, L);
            const float v2 = d.Process (2, R), v3 = d.Process (3, R);
            outL = v0 + v1;
            outR = v2 + v3;
            break;
        }
        case 3:
        {
            const float v0 = d.Process (0, L), v1 = d.Process (1, R), v2 = d.Process (2, 0.5f * (L + R));
            outL = v0 + 0.2f * (v1 - v0) + 0.5f * v2;
            outR = v1 + 0.2f * (v0 - v1) - 0.5f * v2;
            break;
        }
        case 4:
        {
            const float v0 = d.Process (0, L), v1 = d.Process (1, R);
            outL = 2.0f * v0 + 0.3f * v1;
            outR = 0.3f * v0 + 2.0f * v1;
            break;
        }
        case 5:
        case 6:
        {
            const float v0 = d.Process (0, L + R);
            const float v1 = d.Process (1, 1.2f * L + 0.8f * R);
            const float v2 = d.Process (2, 0.8f * L + 1.2f * R);
            if (model == 5)
            {
                outL = v0 + 0.6f * v1 - 0.1f * v2;
                outR = v0 - 0.1f * v1 + 0.6f * v2;
            }
            else
            {
                outL = 0.6f * v0 + 0.55f * v1 + 0.35f * v2;
                outR = 0.5f * v0 + 0.25f * v1 + 0.75f * v2;
            }
            break;
        }
        case 7:
        {
            const float v0 = d.Process (0, L), v1 = d.Process (1, R);
            outL = 0.8f * v0 + 0.2f * L;
            outR = 0.8f * v1 + 0.2f * R;
            break;
        }
        default:
        {
            const float v0 = d.Process (0, L), v1 = d.Process (1, R);
            outL = v0 + L;
            outR = v1 + R;
            break;
        }
    }

    // The three chains and the tone blend keep (left, right) in one register
    // between sections: the same operations per lane as the scalar form.
    const __m128 voiced = RunChain (voiceChain, _mm_setr_ps (outL, outR, 0.0f, 0.0f));
    const __m128 f = RunChain (fullToneChain, voiced);
    const __m128 z = RunChain (zeroToneChain, voiced);

    const float t = tone;
    const __m128 mix = _mm_add_ps (f, _mm_mul_ps (_mm_set1_ps (t), _mm_sub_ps (z, f)));
    const float g = t < 0.5f ? toneGain100 + 2.0f * t * (toneGain50 - toneGain100)
                             : toneGain0 + (2.0f - 2.0f * t) * (toneGain50 - toneGain0);
    const __m128 out = _mm_mul_ps (_mm_set1_ps (g), mix);
    left = _mm_cvtss_f32 (out);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
}

void Ensemble::Clear() noexcept
{
    for (auto& d : delayLines)
        d.Clear();
    for (auto* chain : { &voiceChain, &fullToneChain, &zeroToneChain })
        for (auto& s : *chain)
            s.ClearState();
}
} // namespace stillwater
