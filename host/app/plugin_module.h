// Loading a plug-in module as the host does at start-up: open it, attach it
// (DllMain with DLL_PROCESS_ATTACH), check its version, read its
// description and classes, initialise it, and put its classes into the
// host's class directory; unloading does the reverse (LibShutdown, DllMain
// with DLL_PROCESS_DETACH, the module's resources and classes forgotten,
// the module closed).
//
// Every object created through a module's descriptors must be gone before
// the module unloads (their code lives in the module).
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "plugapi.h"
#include "strclass.h"

namespace qnhost {

// What the host read of one class of a module.
struct ModuleClass {
    ClassDesc* desc;
    SClass_ID superClassID;
    Class_ID classID;
    MSTR className;
    MSTR category;
    BOOL isPublic;
};

class PluginModule {
public:
    // Loads the module at path. On failure answers null and puts the reason
    // in *error: the file cannot be opened, an entry point is missing,
    // DllMain refuses the attach, the version is not the host's
    // (MAXPLUGINAPI_VERSION), LibInitialize fails, or the module is loaded
    // already. A module refused after its attach is detached and closed again.
    static std::unique_ptr<PluginModule> Load(const std::string& path, std::string* error = nullptr);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const std::string& Path() const { return path_; }
    // The handle the module was attached with (unique, never reused).
    HINSTANCE Instance() const { return instance_; }
    ULONG Version() const { return version_; }
    const MSTR& Description() const { return description_; }
    // The module's classes in LibClassDesc order (null descriptors skipped).
    const std::vector<ModuleClass>& Classes() const { return classes_; }
    int NumClasses() const { return (int)classes_.size(); }
    ClassDesc* GetClassDesc(int i) const { return i >= 0 && i < NumClasses() ? classes_[(size_t)i].desc : nullptr; }
    ClassDesc* FindClass(SClass_ID super, Class_ID cls) const;
    // A new object of one of the module's classes through its descriptor;
    // null for a class the module does not have.
    void* CreateInstance(SClass_ID super, Class_ID cls, BOOL loading = FALSE) const;
    // An exported symbol of the module, or null.
    void* Symbol(const char* name) const;

private:
    PluginModule() = default;
    std::string path_;
    void* handle_ = nullptr;
    HINSTANCE instance_ = nullptr;
    ULONG version_ = 0;
    MSTR description_;
    std::vector<ModuleClass> classes_;
};

}  // namespace qnhost
