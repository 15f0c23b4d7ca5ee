#pragma once
// filigree-host --validate: the host-level checks a CI run executes against
// the built bundle. Each check prints "check.NAME=pass|fail"; the run exits 1
// when any failed.
#include "Options.h"
#include "Report.h"
#include "ValidateSupport.h"

namespace filigree::host
{
int RunValidation (const options_t& options);

// The checks, in the order the run takes them (one file each).
void ValidateInfo (validation_t& v);
void ValidateProcessing (validation_t& v);
void ValidateRateChanges (validation_t& v);
void ValidateAutomation (validation_t& v);
void ValidateState (validation_t& v);
void ValidatePrograms (validation_t& v);
void ValidateAllocation (validation_t& v);
void ValidateInstances (validation_t& v);
void ValidateEditor (validation_t& v);
void ValidateLongRun (validation_t& v);
} // namespace filigree::host
