// The object's rollouts opened in the stand-in's command panel, driven as a
// user drives them. The plug-in's module is attached once per process with
// a stand-in instance handle, which registers its resources (string table,
// dialog templates) and the rollouts' dialog procedures.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "dialog_driver.h"
#include "host_records.h"
#include "iColorMan.h"
#include "object/molding_fixture.h"
#include "object/rollup_dlg_procs.h"
#include "plugin/module_resource_table.h"
#include "resources/resource.h"

extern "C" BOOL DllMain(HINSTANCE hinstDLL, ULONG fdwReason, LPVOID lpvReserved);

namespace uitest {

inline HINSTANCE ModuleInstance() {
    static int instance;
    static const bool attached = DllMain(reinterpret_cast<HINSTANCE>(&instance), DLL_PROCESS_ATTACH, nullptr);
    (void)attached;
    return reinterpret_cast<HINSTANCE>(&instance);
}

// The module's resources with some strings replaced, added or removed (a
// null text removes the string) for as long as it lives.
class StringOverride {
public:
    explicit StringOverride(std::vector<ResourceString> changes) {
        const ResourceTable* base = ModuleResourceTable();
        std::vector<bool> used(changes.size(), false);
        for (int i = 0; i < base->numStrings; ++i) {
            ResourceString s = base->strings[i];
            bool drop = false;
            for (size_t k = 0; k < changes.size(); ++k)
                if (changes[k].id == s.id) {
                    s.text = changes[k].text;
                    drop = !changes[k].text;
                    used[k] = true;
                }
            if (!drop) strings_.push_back(s);
        }
        for (size_t k = 0; k < changes.size(); ++k)
            if (!used[k] && changes[k].text) strings_.push_back(changes[k]);
        table_ = *base;
        table_.strings = strings_.data();
        table_.numStrings = (int)strings_.size();
        RegisterModuleResources(ModuleInstance(), &table_);
    }
    ~StringOverride() { RegisterModuleResources(ModuleInstance(), ModuleResourceTable()); }

private:
    std::vector<ResourceString> strings_;
    ResourceTable table_{};
};

struct RollupScene : moldtest::MoldingScene {
    qnhost::DialogDriver ui;

    RollupScene() {
        ModuleInstance();
        HostCore::Get().SetCommandPanelTaskMode(TASK_MODE_MODIFY);
        qnhost::ClearUIRecords();
        qnhost::ClearHostRecords();
    }
    // Opens the object's rollouts (created: DummySize 0 or more).
    void Open(ULONG flags = 0) { session.BeginEdit(obj, flags); }
    QN_RollupDlgProc* Proc(int rollout) { return GetRollupDlgProc(rollout); }
};

}  // namespace uitest
