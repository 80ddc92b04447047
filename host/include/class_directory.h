// The host's directory of classes: every class descriptor the host knows,
// its own built-in classes (triangle-mesh, polygon-mesh and spline objects,
// the standard and Multi/Sub-Object materials) and those of the plug-in
// modules it loaded. Scene loading creates objects through it by super class
// and class ID.
#pragma once
#include <vector>
#include "plugapi.h"
#include "win_types.h"

class ClassDirectory {
public:
    static ClassDirectory& Get();

    // Adds a descriptor; module is the loaded module it came from (null for
    // the host's own classes). A descriptor added twice is kept once; a
    // second descriptor with the same super class and class ID is refused
    // (FALSE), as the host refuses a duplicate class.
    BOOL AddClass(ClassDesc* cd, HINSTANCE module = nullptr);
    // Forgets every descriptor of a module (when it unloads).
    void RemoveModule(HINSTANCE module);
    void RemoveClass(ClassDesc* cd);

    // The descriptor of a class, or null.
    ClassDesc* FindClass(SClass_ID super, Class_ID cls);
    int Count() const { return (int)entries_.size(); }
    ClassDesc* GetClass(int i) const;
    HINSTANCE GetModule(int i) const;

private:
    ClassDirectory();
    struct Entry {
        ClassDesc* cd;
        HINSTANCE module;
        SClass_ID super;
        Class_ID cls;
    };
    std::vector<Entry> entries_;
};
