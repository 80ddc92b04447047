// Plug-in module loading.
#include "plugin_module.h"

#include <dlfcn.h>

#include <deque>
#include <mutex>
#include <set>

#include "class_directory.h"
#include "module_resources.h"

namespace qnhost {

namespace {

// dlsym answers an untyped pointer, so these signatures must match the module's exports exactly;
// neither compiler nor loader notices a difference.
typedef BOOL (*DllMainFn)(HINSTANCE, ULONG, LPVOID);
typedef const MCHAR* (*LibDescriptionFn)();
typedef int (*LibIntFn)();
typedef ClassDesc* (*LibClassDescFn)(int);
typedef ULONG (*LibVersionFn)();

// Module handles are never reused: each load gets a new one, kept until the
// process ends.
HINSTANCE NewModuleHandle() {
    static std::mutex mutex;
    // A deque leaves its elements in place when it grows at the end, so handles given out earlier
    // stay valid; a vector would move them.
    static std::deque<HINSTANCE__> handles;
    std::lock_guard<std::mutex> lock(mutex);
    handles.emplace_back();
    return &handles.back();
}

// The modules loaded now, by their system handle: a module is loaded once.
std::set<void*>& Loaded() {
    // This works because dlopen answers the same handle for a library that is already open.
    static std::set<void*> handles;
    return handles;
}

void SetError(std::string* error, const std::string& what) {
    if (error) *error = what;
}

std::string Hex(ULONG v) {
    char buf[32];
    // Pads to eight digits, so 42 becomes 0x0000002A. Even a 64-bit value needs only 19 characters
    // with its prefix and terminator.
    snprintf(buf, sizeof buf, "0x%08lX", (unsigned long)v);
    return buf;
}

// A module's entry points.
struct Entries {
    DllMainFn dllMain = nullptr;
    LibDescriptionFn description = nullptr;
    LibIntFn numberClasses = nullptr;
    LibClassDescFn classDesc = nullptr;
    LibVersionFn version = nullptr;
    LibIntFn initialize = nullptr;
    LibIntFn shutdown = nullptr;
};

template <class F>
bool Find(void* handle, const char* name, F& out, std::string* error) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out) SetError(error, std::string("the module does not export ") + name);
    return out != nullptr;
}

}  // namespace

// Goes from opening through attach, version check and class list to LibInitialize. The class
// directory and the loaded set are touched only after that has succeeded, so a refusal has nothing
// to undo there.
std::unique_ptr<PluginModule> PluginModule::Load(const std::string& path, std::string* error) {
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first call. RTLD_LOCAL keeps
    // the entry points, which have the same names in each module, out of the lookup of libraries
    // loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        SetError(error, "cannot open " + path + ": " + (why ? why : "unknown error"));
        return nullptr;
    }
    if (Loaded().count(handle)) {
        dlclose(handle);  // drops the reference this call took
        SetError(error, path + " is loaded already");
        return nullptr;
    }
    Entries e;
    // The chain stops at the first missing export, so the error names that one. DllMain has not
    // run yet, so closing the handle is enough.
    if (!Find(handle, "DllMain", e.dllMain, error) || !Find(handle, "LibDescription", e.description, error) ||
        !Find(handle, "LibNumberClasses", e.numberClasses, error) ||
        !Find(handle, "LibClassDesc", e.classDesc, error) || !Find(handle, "LibVersion", e.version, error) ||
        !Find(handle, "LibInitialize", e.initialize, error) || !Find(handle, "LibShutdown", e.shutdown, error)) {
        dlclose(handle);
        return nullptr;
    }
    HINSTANCE instance = NewModuleHandle();
    // The detach runs code of the module, so it must come before dlclose.
    auto refuse = [&](const std::string& why, bool attached) -> std::unique_ptr<PluginModule> {
        if (attached) e.dllMain(instance, DLL_PROCESS_DETACH, nullptr);
        UnregisterModuleResources(instance);
        dlclose(handle);
        SetError(error, why);
        return nullptr;
    };
    // A refused attach is still followed by a detach, as Windows does it.
    if (!e.dllMain(instance, DLL_PROCESS_ATTACH, nullptr)) return refuse("DllMain refused the attach", true);
    const ULONG version = e.version();
    if (version != MAXPLUGINAPI_VERSION)
        return refuse("the module's version " + Hex(version) + " is not the host's " + Hex(MAXPLUGINAPI_VERSION),
                      true);

    std::unique_ptr<PluginModule> m(new PluginModule);
    m->path_ = path;
    m->handle_ = handle;
    m->instance_ = instance;
    m->version_ = version;
    // The description and the names live in the module's shared string
    // buffer: copy each before the next call.
    m->description_ = MSTR(e.description());
    const int n = e.numberClasses();
    // The cap bounds the loop whatever count the module reports; zero or less gives an empty list.
    // Null descriptions are skipped, so a position in classes_ can differ from the module's own
    // class number.
    for (int i = 0; i < n && i < 4096; ++i) {
        ClassDesc* cd = e.classDesc(i);
        if (!cd) continue;
        ModuleClass c{cd, cd->SuperClassID(), cd->ClassID(), MSTR(), MSTR(), cd->IsPublic()};
        c.className = MSTR(cd->ClassName());
        c.category = MSTR(cd->Category());
        m->classes_.push_back(c);
    }
    if (!e.initialize()) {
        // With a null handle the destructor of m returns at once; otherwise it would shut down and
        // close the module a second time.
        m->handle_ = nullptr;  // the refusal below closes it
        return refuse("LibInitialize failed", true);
    }
    for (const ModuleClass& c : m->classes_) ClassDirectory::Get().AddClass(c.desc, instance);
    Loaded().insert(handle);
    return m;
}

// The classes leave the directory before the module shuts down, so they cannot be found there
// meanwhile. dlclose comes last because both calls run the module's code.
PluginModule::~PluginModule() {
    if (!handle_) return;
    auto shutdown = reinterpret_cast<LibIntFn>(dlsym(handle_, "LibShutdown"));
    auto dllMain = reinterpret_cast<DllMainFn>(dlsym(handle_, "DllMain"));
    ClassDirectory::Get().RemoveModule(instance_);
    if (shutdown) shutdown();
    if (dllMain) dllMain(instance_, DLL_PROCESS_DETACH, nullptr);
    UnregisterModuleResources(instance_);
    Loaded().erase(handle_);
    dlclose(handle_);
}

// Both ids must match, and the first match wins. The description belongs to the module, so it must
// not be used after this object is gone.
ClassDesc* PluginModule::FindClass(SClass_ID super, Class_ID cls) const {
    for (const ModuleClass& c : classes_)
        if (c.superClassID == super && c.classID == cls) return c.desc;
    return nullptr;
}

void* PluginModule::CreateInstance(SClass_ID super, Class_ID cls, BOOL loading) const {
    ClassDesc* cd = FindClass(super, cls);
    return cd ? cd->Create(loading) : nullptr;
}

void* PluginModule::Symbol(const char* name) const { return handle_ && name ? dlsym(handle_, name) : nullptr; }

}  // namespace qnhost
