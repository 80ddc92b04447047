// The host's macro recorder: plug-ins describe what the user did as script
// calls, which the recorder writes to the listener. The stand-in keeps the
// emitted lines (see host_records.h).
//
// FunctionCall(name, argCount, keyArgCount, ...) takes argCount positional
// arguments, each a type code followed by its value, then keyArgCount
// keyword arguments, each a name (const MCHAR*), a type code and a value:
//   mr_int, mr_bool   int
//   mr_float          double (a float argument is promoted)
//   mr_string         const MCHAR*, written quoted
//   mr_name           const MCHAR*, written as #name
//   mr_varname        const MCHAR*, written as it is
//   mr_point3         Point3*
//   mr_reftarg        ReferenceTarget*: a node as $name, anything else by class
// A call with an unknown type code records the line up to that argument and
// marks it "-- unreadable argument" instead of reading further.
#pragma once
#include "maxheap.h"
#include "strclass.h"
#include "win_types.h"

enum MacroRecorderArgType {
    mr_int = 1,
    mr_float = 2,
    mr_string = 3,
    mr_name = 4,
    mr_bool = 5,
    mr_point3 = 6,
    mr_varname = 7,
    mr_reftarg = 9,
};

class MacroRecorder : public MaxHeapOperators {
public:
    virtual ~MacroRecorder() = default;
    virtual void FunctionCall(const MCHAR* op_name, int arg_count, int keyarg_count, ...) = 0;
    // Writes a line of script text as it is.
    virtual void ScriptString(const MCHAR* s) = 0;
    // Ends the current statement (the stand-in writes each call as one line).
    virtual void EmitScript() = 0;
    // Recording switch (nested: Disable counts, Enable undoes one Disable).
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual BOOL Enabled() = 0;
};

QN_HOST_EXPORT extern MacroRecorder* macroRecorder;
