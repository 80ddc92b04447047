// The UI's dialog procedures of the five rollouts, registered with the
// object when the module starts.
#pragma once

// Puts the UI's procedures in place of the object's stand-ins (idempotent).
void RegisterRolloutDlgProcs();
