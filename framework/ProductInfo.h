#pragma once
// Product constants the framework is compiled with.
#include <cstdint>

namespace stillwater
{
inline constexpr const char* kProductId = "filigree";
inline constexpr const char* kVersionText = "0.9.82";
// 0 * 65536 + 9 * 256 + 82: compared by the update check, stored as "last_version_run".
inline constexpr int32_t kVersionPacked = 2386;
inline constexpr const char* kMakerFolder = "stillwater";

// 40 lower-case hex characters fixed at build time (the git commit). Defined in
// a generated source so that a new commit recompiles one file, not the tree.
extern const char* const kBuildId;
} // namespace stillwater
