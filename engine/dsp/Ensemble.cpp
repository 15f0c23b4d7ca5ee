#include "engine/dsp/Ensemble.h"

#include "engine/dsp/EnsembleRecipes.h"
#include "engine/dsp/StereoDf1.h"

#include <cstring>
#include <limits>

namespace stillwater
{
using namespace ensemble_recipes;

namespace
{
// One section on x = (left, right) in the low lanes, its coefficients already in
// four lanes: the operations and order of StereoDf1StepPacked. in holds the
// input's history (x1 in lanes 0-1, x2 in 2-3), slot this section's output
// history. The output comes back in y; the output's history before this step is
// returned, as the next section's input history.
inline __m128 SectionStep (const float (&c)[6][4], __m128 x, __m128 in, float* slot, __m128& y) noexcept
{
    const __m128 out = _mm_load_ps (slot);
    const __m128 X2 = _mm_movehl_ps (in, in), Y2 = _mm_movehl_ps (out, out);
    y = Df1Lanes (c, x, in, X2, out, Y2);
    _mm_store_ps (slot, _mm_movelh_ps (y, out));
    return out;
}

void SetLanes (float (&c)[6][4], const EnsFilter& s) noexcept
{
    const float v[6] = { s.b0, s.b1, s.b2, s.na1, s.na2, s.invA0 };
    for (int k = 0; k < 6; ++k)
        for (int lane = 0; lane < 4; ++lane)
            c[k][lane] = v[k];
}

// True when every voice of model M has the same delay: its lines are then built
// with one size and one write head, and their write heads move in step.
template <EnsembleModel M>
constexpr bool LinesInStep() noexcept
{
    constexpr const recipe_t& r = kRecipes[M];
    for (uint32_t v = 1; v < r.voices; ++v)
        if (r.delayMs[v] != r.delayMs[0])
            return false;
    return true;
}

// The write halves of the voices' lines: one index and its wrap for lines in step.
template <EnsembleModel M, size_t N>
inline void WriteVoices (EnsDelayLine* d, const float (&x)[N]) noexcept
{
    static_assert (N == kRecipes[M].voices);
    if constexpr (LinesInStep<M>())
    {
        const uint32_t w = d[0].writeIdx;
        const uint32_t next = w + 1 >= d[0].size ? 0u : w + 1;
        for (size_t k = 0; k < N; ++k)
        {
            d[k].buffer[w] = x[k];
            d[k].writeIdx = next;
        }
    }
    else
        for (size_t k = 0; k < N; ++k)
            WriteLine (d[k], x[k]);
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
    for (uint32_t i = 0; i < r.voiceSections; ++i)
        SetLanes (laneCoefs[i], voiceChain[i]);
    SetLanes (laneCoefs[r.voiceSections], fullToneChain[0]);
    if (r.zeroSections > 0)
        SetLanes (laneCoefs[r.voiceSections + 1], zeroToneChain[0]);

    if (r.voices == 4)
    {
        voiceMods.From (modulators[0], modulators[2], modulators[1], modulators[3]);
        voiceLines.From (delayLines[0], delayLines[2], delayLines[1], delayLines[3]);
    }
    else if (r.voices == 3)
    {
        voiceMods.From (modulators[0], modulators[1], modulators[2], modulators[2]);
        voiceLines.From (delayLines[0], delayLines[1], delayLines[2], delayLines[2]);
    }
    else if (r.voices == 2)
    {
        voiceMods.From (modulators[0], modulators[1], modulators[0], modulators[1]);
        voiceLines.From (delayLines[0], delayLines[1], delayLines[0], delayLines[1]);
    }

    gainTone = std::numeric_limits<float>::quiet_NaN();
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
    const __m128 out = Step (_mm_setr_ps (left, right, 0.0f, 0.0f), noise, tone, gritAmount);
    left = _mm_cvtss_f32 (out);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
}

__m128 Ensemble::Step (__m128 leftRight, float noise, float toneIn, float gritIn) noexcept
{
    switch (model)
    {
        case 0: return StepModel<0> (leftRight, noise, toneIn, gritIn);
        case 1: return StepModel<1> (leftRight, noise, toneIn, gritIn);
        case 2: return StepModel<2> (leftRight, noise, toneIn, gritIn);
        case 3: return StepModel<3> (leftRight, noise, toneIn, gritIn);
        case 4: return StepModel<4> (leftRight, noise, toneIn, gritIn);
        case 5: return StepModel<5> (leftRight, noise, toneIn, gritIn);
        case 6: return StepModel<6> (leftRight, noise, toneIn, gritIn);
        case 7: return StepModel<7> (leftRight, noise, toneIn, gritIn);
        case 8: return StepModel<8> (leftRight, noise, toneIn, gritIn);
        default: return leftRight;
    }
}

// The model's recipe fixes its voices, their waveforms and its chain lengths,
// so every such test is made at compile time.
template <EnsembleModel M>
__m128 Ensemble::StepModel (__m128 leftRight, float noise, float toneIn, float gritIn) noexcept
{
    constexpr const recipe_t& r = kRecipes[M];
    static_assert (r.voiceSections <= 3 && r.fullSections == 1 && r.zeroSections <= 1);
    static_assert (r.voices == (M <= 2 ? 4u : (M == 3 || M == 5 || M == 6) ? 3u : 2u));
    // Only a unit whose build did not complete can lack its voices.
    if (voiceCount != r.voices)
        return leftRight;

    // The input with the noise, in lanes or as two numbers (the same sums either
    // way), whichever measured fewer instructions for the model.
    constexpr bool lanesIn = M == 3 || M == 7 || M == 8;
    const bool noisy = gritIn > 1e-5f;
    __m128 lr = leftRight;
    float L, R;
    if constexpr (lanesIn)
    {
        if (noisy)
            lr = _mm_add_ps (lr, _mm_set1_ps (gritIn * (noise * noiseLevel)));
        L = _mm_cvtss_f32 (lr);
        R = _mm_cvtss_f32 (_mm_shuffle_ps (lr, lr, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    else
    {
        L = _mm_cvtss_f32 (lr);
        R = _mm_cvtss_f32 (_mm_shuffle_ps (lr, lr, _MM_SHUFFLE (1, 1, 1, 1)));
        if (noisy)
        {
            const float e = gritIn * (noise * noiseLevel);
            L += e;
            R += e;
        }
    }

    // Each voice's read head moves just before the voice reads.
    EnsModulator* const m = modulators.data();
    EnsDelayLine* const d = delayLines.data();
    __m128 voiced;
    if constexpr (M <= 2)
    {
        // Voices 0 and 2 share their waveforms, and so do 1 and 3: the four step
        // side by side in the lane order 0, 2, 1, 3.
        constexpr const mod_row_t* w = r.mods;
        constexpr bool sine02 = w[0].d1 > 1e-5, sine13 = w[1].d1 > 1e-5;
        static_assert (sine02 == (w[2].d1 > 1e-5) && sine13 == (w[3].d1 > 1e-5));
        static_assert (w[0].d2 > 1e-5 && w[1].d2 > 1e-5 && w[2].d2 > 1e-5 && w[3].d2 > 1e-5);
        constexpr bool clip = w[0].clip || w[1].clip || w[2].clip || w[3].clip;
        static_assert ((! w[0].clip || w[0].clipLimit > 0) && (! w[1].clip || w[1].clipLimit > 0)
                       && (! w[2].clip || w[2].clipLimit > 0) && (! w[3].clip || w[3].clipLimit > 0));
        __m128d s02, s13;
        StepModQuad<sine02, sine13, clip> (m[0], m[2], m[1], m[3], voiceMods, s02, s13);
        const __m128 y = MoveAndReadQuad<false> (d[0], d[2], d[1], d[3], voiceLines, s02, s13); // v0 v2 v1 v3
        WriteVoices<M> (d, { L, L, R, R });
        // (v0 + v1, v2 + v3) in the low lanes; the high lanes are don't-care.
        voiced = _mm_add_ps (y, _mm_movehl_ps (y, y));
    }
    else if constexpr (r.voices == 3)
    {
        // Three voices in lanes 0-2; lane 3 steps voice 2 once more, from the same
        // phases and head to the same values, so it is stored unchanged.
        constexpr const mod_row_t* w = r.mods;
        static_assert (w[0].d1 > 1e-5 && w[1].d1 > 1e-5 && w[2].d1 > 1e-5);
        static_assert (w[0].d2 > 1e-5 && w[1].d2 > 1e-5 && w[2].d2 > 1e-5);
        constexpr bool clip = w[0].clip || w[1].clip || w[2].clip;
        static_assert ((! w[0].clip || w[0].clipLimit > 0) && (! w[1].clip || w[1].clipLimit > 0)
                       && (! w[2].clip || w[2].clipLimit > 0));
        __m128d s01, s23;
        StepModQuad<true, true, clip> (m[0], m[1], m[2], m[2], voiceMods, s01, s23);
        const __m128 y = MoveAndReadQuad<false> (d[0], d[1], d[2], d[2], voiceLines, s01, s23); // v0 v1 v2 v2
        const __m128 v0 = _mm_shuffle_ps (y, y, _MM_SHUFFLE (0, 0, 0, 0));
        const __m128 v1 = _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1));
        const __m128 v2 = _mm_shuffle_ps (y, y, _MM_SHUFFLE (2, 2, 2, 2));
        if constexpr (M == 3)
        {
            WriteVoices<M> (d, { L, R, 0.5f * (L + R) });
            // (v0 + 0.2 (v1 - v0) + 0.5 v2, v1 + 0.2 (v0 - v1) - 0.5 v2)
            const __m128 swapped = _mm_shuffle_ps (y, y, _MM_SHUFFLE (3, 2, 0, 1));
            const __m128 x = _mm_add_ps (y, _mm_mul_ps (_mm_setr_ps (0.2f, 0.2f, 0.0f, 0.0f), _mm_sub_ps (swapped, y)));
            voiced = _mm_add_ps (x, _mm_mul_ps (_mm_setr_ps (0.5f, -0.5f, 0.0f, 0.0f), v2));
        }
        else
        {
            WriteVoices<M> (d, { L + R, 1.2f * L + 0.8f * R, 0.8f * L + 1.2f * R });
            if constexpr (M == 5) // (v0 + 0.6 v1 - 0.1 v2, v0 - 0.1 v1 + 0.6 v2)
                voiced = _mm_add_ps (_mm_add_ps (v0, _mm_mul_ps (_mm_setr_ps (0.6f, -0.1f, 0.0f, 0.0f), v1)),
                                     _mm_mul_ps (_mm_setr_ps (-0.1f, 0.6f, 0.0f, 0.0f), v2));
            else // (0.6 v0 + 0.55 v1 + 0.35 v2, 0.5 v0 + 0.25 v1 + 0.75 v2)
                voiced = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_setr_ps (0.6f, 0.5f, 0.0f, 0.0f), v0),
                                                 _mm_mul_ps (_mm_setr_ps (0.55f, 0.25f, 0.0f, 0.0f), v1)),
                                     _mm_mul_ps (_mm_setr_ps (0.35f, 0.75f, 0.0f, 0.0f), v2));
        }
    }
    else
    {
        // Two voices in lanes 0-1, fed by left and right.
        constexpr const mod_row_t* w = r.mods;
        constexpr bool sine = w[0].d1 > 1e-5;
        static_assert (sine == (w[1].d1 > 1e-5) && w[0].d2 > 1e-5 && w[1].d2 > 1e-5);
        constexpr bool clip = w[0].clip || w[1].clip;
        static_assert ((! w[0].clip || w[0].clipLimit > 0) && (! w[1].clip || w[1].clipLimit > 0));
        const __m128d s01 = StepModPair<sine, clip> (m[0], m[1], voiceMods);
        const __m128 y = MoveAndReadPair (d[0], d[1], voiceLines, s01); // v0 v1 - -
        WriteVoices<M> (d, { L, R });
        if constexpr (M == 4) // (2 v0 + 0.3 v1, 0.3 v0 + 2 v1); 2 v is v + v exactly
            voiced = _mm_add_ps (_mm_add_ps (y, y), _mm_mul_ps (_mm_setr_ps (0.3f, 0.3f, 0.0f, 0.0f),
                                                                _mm_shuffle_ps (y, y, _MM_SHUFFLE (3, 2, 0, 1))));
        else if constexpr (M == 7)
            voiced = _mm_add_ps (_mm_mul_ps (_mm_setr_ps (0.8f, 0.8f, 0.0f, 0.0f), y),
                                 _mm_mul_ps (_mm_setr_ps (0.2f, 0.2f, 0.0f, 0.0f), lr));
        else
            voiced = _mm_add_ps (y, lr);
    }

    // The three chains and the tone blend keep (left, right) in one register
    // between sections: the same operations per lane as the scalar form.
    __m128 in = _mm_load_ps (history[0]);
    _mm_store_ps (history[0], _mm_movelh_ps (voiced, in));
    for (uint32_t i = 0; i < r.voiceSections; ++i)
    {
        const __m128 x = voiced;
        in = SectionStep (laneCoefs[i], x, in, history[1 + i], voiced);
    }
    __m128 f, z = voiced;
    SectionStep (laneCoefs[r.voiceSections], voiced, in, history[1 + r.voiceSections], f);
    if constexpr (r.zeroSections > 0)
        SectionStep (laneCoefs[r.voiceSections + 1], voiced, in, history[2 + r.voiceSections], z);

    const float t = toneIn;
    const __m128 mix = _mm_add_ps (f, _mm_mul_ps (_mm_set1_ps (t), _mm_sub_ps (z, f)));
    // The gain follows the tone only: worked out again when the tone moved.
    if (std::memcmp (&t, &gainTone, sizeof t) != 0)
    {
        gainTone = t;
        toneGain = t < 0.5f ? toneGain100 + 2.0f * t * (toneGain50 - toneGain100)
                            : toneGain0 + (2.0f - 2.0f * t) * (toneGain50 - toneGain0);
    }
    return _mm_mul_ps (_mm_set1_ps (toneGain), mix);
}

void Ensemble::Clear() noexcept
{
    for (auto& d : delayLines)
        d.Clear();
    for (auto* chain : { &voiceChain, &fullToneChain, &zeroToneChain })
        for (auto& s : *chain)
            s.ClearState();
    for (auto& slot : history)
        for (float& v : slot)
            v = 0.0f;
}
} // namespace stillwater
