#pragma once
// The chain's DSP units as the processor holds them. The unit classes live in
// their own files; the processor sees only these declarations (the ensemble
// units, held by value, excepted), and every call into a unit goes through the
// slots in engine/*Slots.cpp, so a unit is plugged in there and nowhere else.
#include <cstdint>
#include <memory>

class FormantBank;
class ZoomerFlanger;
class OptoPhaser;
class ReverbEngine;

namespace filigree
{
// Frees a unit where its definition is visible (its slot file).
struct UnitDeleter
{
    void operator() (FormantBank*) const noexcept;
    void operator() (ZoomerFlanger*) const noexcept;
    void operator() (OptoPhaser*) const noexcept;
    void operator() (ReverbEngine*) const noexcept;
};

template <typename Unit>
using unit_ptr = std::unique_ptr<Unit, UnitDeleter>;

// What block processing reads of the reverb engine to decide whether the
// reverb stage runs. Without an engine both tails count as long silent.
struct reverb_tails_t
{
    uint64_t rate = 0;
    uint64_t reverbTail = UINT64_MAX;
    uint64_t shimmerTail = UINT64_MAX;
};
} // namespace filigree
