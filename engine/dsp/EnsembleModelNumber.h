#pragma once
// The number of an ensemble model: 0..8 are the nine models, 9 means none.
#include <cstdint>

namespace stillwater
{
using EnsembleModel = uint32_t;
inline constexpr EnsembleModel kEnsembleModelCount = 9;
inline constexpr EnsembleModel kEnsembleModelNone = 9;
} // namespace stillwater
