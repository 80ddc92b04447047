// The number of processor cores that sizes every thread pool of the plug-in.
#pragma once

// Physical processor cores as the system's processor-information query
// reports them; 8 when the query is missing, fails or reports none. Asked
// afresh on every call.
int GetProcessorCoreCount();
