/*
 * Each setter stores one integer under its own fixed key through Write, which builds a separate
 * SettingsAccess for that call alone, so every change reads, updates and saves the settings file
 * on its own.
 */
#include "framework/GlobalSettings.h"

namespace stillwater
{
namespace
{
// The access is default-constructed with no file, so FileOptions is applied to it before
// SetAndSave.
void Write (Errors* errors, const char* key, int32_t value)
{
    SettingsAccess access;
    GlobalSettings::FileOptions (access, errors);
    GlobalSettings::SetAndSave (access, key, value);
}
} // namespace

void GlobalSettings::SetQuality (Errors* e, int32_t v) { Write (e, "quality", v); }
void GlobalSettings::SetRenderHq (Errors* e, int32_t v) { Write (e, "render_hq", v); }
void GlobalSettings::SetScaling (Errors* e, int32_t v) { Write (e, "scaling", v); }
void GlobalSettings::SetGfxReduce (Errors* e, int32_t v) { Write (e, "gfx_reduce", v); }
void GlobalSettings::SetGfxRenderer (Errors* e, int32_t v) { Write (e, "gfx_renderer", v); }
void GlobalSettings::SetAutomute (Errors* e, int32_t v) { Write (e, "automute", v); }
void GlobalSettings::SetUpdateCheck (Errors* e, int32_t v) { Write (e, "update_check", v); }
} // namespace stillwater
