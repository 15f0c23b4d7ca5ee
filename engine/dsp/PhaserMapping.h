#pragma once
// The phaser's once-per-block control mapping: six knob values (0..1) and the
// overdrive switch become the oscillator step and the targets of the eight
// smoothed controls. Piecewise-linear curves, mostly broken at mid-knob.
#include <cstdint>

struct phaser_inputs_t
{
    float speed = 0.5f;
    float width = 0.0f;
    float grit = 0.0f;
    float mix = 0.0f;
    float depth = 0.0f;
    bool overdrive = false;
};

struct phaser_targets_t
{
    float shapeBlend = 0.0f;
    float sweepDepth = 0.0f;
    float spread = 0.0f;
    float feedbackA = 0.0f;
    float feedbackB = 0.0f;
    float drive = 0.0f;
    float gainA = 0.0f;
    float gainB = 0.0f;
    float lfoHz = 0.0f;
    float lfoIncrement = 0.0f; // phase runs over [-1, 1): 2 * Hz / rate per sample
};

// Pure mapping for one set of inputs at an internal rate. Inputs are clamped to
// 0..1 first (a NaN input reads as 0) so a bad value never reaches the smoothers.
phaser_targets_t MapPhaserControls (const phaser_inputs_t& in, uint64_t rate) noexcept;
