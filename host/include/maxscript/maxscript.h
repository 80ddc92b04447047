// The host's script engine as plug-ins call it. The stand-in does not run
// scripts: it records every command with its arguments (see host_records.h)
// and answers what a test's handler answers (TRUE without one).
#pragma once
#include "strclass.h"
#include "win_types.h"

class FPValue;

namespace MAXScript {
// Where a script comes from; the host applies its security rules by it.
enum class ScriptSource : int { NotSpecified = 0, Embedded = 1, NonEmbedded = 2, Dynamic = 3 };
}  // namespace MAXScript

// Compiles and runs script s. With fpv, the script's result is stored there.
// Answers TRUE when the script ran without error.
QN_HOST_EXPORT BOOL ExecuteMAXScriptScript(const MCHAR* s, MAXScript::ScriptSource scriptSource,
                                           BOOL quietErrors = FALSE, FPValue* fpv = nullptr,
                                           BOOL logQuietErrors = TRUE);
