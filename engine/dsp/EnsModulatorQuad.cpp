/*
 * Defines the lane constants once, so each is one aligned load.
 */
#include "engine/dsp/EnsModulatorQuad.h"

namespace stillwater::mod_quad_detail
{
const constants_t kConstants {};
} // namespace stillwater::mod_quad_detail
