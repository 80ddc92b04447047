// The loader's refusals: a module of another host release, a library entry
// that refuses the attach, a failing initialisation. Each is detached (when
// it was attached), loses its resources and leaves the class directory as it
// was.
#include <gtest/gtest.h>

#include <algorithm>

#include "class_directory.h"
#include "host_records.h"
#include "plugin_module.h"
#include "windows.h"

namespace {

std::string BuiltModule(const char* name) {
    const std::string self = QN_MODULE_PATH;
    return self.substr(0, self.rfind('/') + 1) + name;
}

TEST(PluginModuleLoad, RefusedModulesAreDetachedAndForgotten) {
    struct Case { const char* file; const char* message; };
    const Case cases[] = {
        {"old_version_module.dlo", "the module's version 0x60004000 is not the host's 0x65904000"},
        {"refused_attach_module.dlo", "DllMain refused the attach"},
        {"failed_init_module.dlo", "LibInitialize failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        qnhost::ClearHostRecords();
        const int classes = ClassDirectory::Get().Count();
        std::string error;
        EXPECT_FALSE(qnhost::PluginModule::Load(BuiltModule(c.file), &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(ClassDirectory::Get().Count(), classes);
        // Attached once, detached once, with the same handle; its string gone.
        const auto& calls = qnhost::LanguagePackLocaleCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], calls[1]);
        wchar_t buf[32];
        EXPECT_EQ(LoadStringW(calls[0], 1, buf, 32), 0);
    }
}

}  // namespace
