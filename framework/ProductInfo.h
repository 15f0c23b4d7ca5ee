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

#ifdef FILIGREE_BUILD_ID
inline constexpr const char* kBuildId = FILIGREE_BUILD_ID;
#else
inline constexpr const char* kBuildId = "0000000000000000000000000000000000000000";
#endif
} // namespace stillwater
