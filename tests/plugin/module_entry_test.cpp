// The module as the host loads it: entry points, the class descriptor's
// answers and the ops interface descriptor, read through the built
// QuarnelMorlex.dlo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

#include "class_directory.h"
#include "host_records.h"
#include "ifnpub.h"
#include "iparamb2.h"
#include "object/quarnel_molding_object.h"
#include "plugin_module.h"
#include "session.h"
#include "windows.h"

namespace {

const Class_ID kMoldingClass(0x82E71661, 0x787F389B);
const Interface_ID kOpsID(0x9FDF4A26, 0x630D03D3);

std::wstring ModuleString(HINSTANCE h, UINT id) {
    wchar_t buf[512];
    return LoadStringW(h, id, buf, 512) > 0 ? std::wstring(buf) : std::wstring();
}

class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override {
        qnhost::ClearHostRecords();
        std::string error;
        module = qnhost::PluginModule::Load(QN_MODULE_PATH, &error);
        ASSERT_TRUE(module) << error;
    }
    template <class F>
    F Entry(const char* name) {
        return reinterpret_cast<F>(module->Symbol(name));
    }
    std::unique_ptr<qnhost::PluginModule> module;
};

TEST_F(LoadedModule, EntryPointsAnswerAsTheHostExpects) {
    EXPECT_EQ(module->Version(), 0x65904000UL);
    auto libVersion = Entry<ULONG (*)()>("LibVersion");
    auto numClasses = Entry<int (*)()>("LibNumberClasses");
    auto classDesc = Entry<ClassDesc* (*)(int)>("LibClassDesc");
    auto init = Entry<int (*)()>("LibInitialize");
    auto shutdown = Entry<int (*)()>("LibShutdown");
    ASSERT_TRUE(libVersion && numClasses && classDesc && init && shutdown);
    EXPECT_EQ(libVersion(), 0x65904000UL);
    EXPECT_EQ(numClasses(), 1);
    EXPECT_EQ(init(), 1);
    EXPECT_EQ(shutdown(), 1);
    ClassDesc* first = classDesc(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(classDesc(0), first);
    EXPECT_EQ(classDesc(1), nullptr);
    EXPECT_EQ(classDesc(-1), nullptr);
    EXPECT_EQ(module->GetClassDesc(0), first);

    // The description is string 1 of the module's own table.
    const std::wstring desc = ModuleString(module->Instance(), 1);
    EXPECT_FALSE(desc.empty());
    EXPECT_EQ(std::wstring(module->Description()), desc);
}

TEST_F(LoadedModule, AttachStoresTheHandleSelectsTheLocaleAndStopsThreadCalls) {
    HINSTANCE h = module->Instance();
    const auto& locale = qnhost::LanguagePackLocaleCalls();
    const auto& threadOff = qnhost::ThreadLibraryCallsDisabled();
    EXPECT_EQ(std::count(locale.begin(), locale.end(), h), 1);
    EXPECT_EQ(std::count(threadOff.begin(), threadOff.end(), h), 1);
    ASSERT_EQ(module->NumClasses(), 1);
    EXPECT_EQ(module->GetClassDesc(0)->HInstance(), h);
}

TEST_F(LoadedModule, DescriptorAnswers) {
    ASSERT_EQ(module->NumClasses(), 1);
    const qnhost::ModuleClass& c = module->Classes()[0];
    ClassDesc* cd = c.desc;
    EXPECT_EQ(c.superClassID, (SClass_ID)0x10);
    EXPECT_EQ(c.classID, kMoldingClass);
    EXPECT_TRUE(c.isPublic);
    EXPECT_TRUE(cd->OkToCreate(nullptr));
    EXPECT_STREQ(cd->NonLocalizedClassName(), L"Morlex");
    EXPECT_STREQ(cd->InternalName(), L"Morlex");
    // The localised names are strings 3 and 2 of the module.
    EXPECT_EQ(std::wstring(c.className), ModuleString(module->Instance(), 3));
    EXPECT_EQ(std::wstring(c.category), ModuleString(module->Instance(), 2));
    EXPECT_FALSE(std::wstring(c.className).empty());
    // The host finds the class by its identity while the module is loaded.
    EXPECT_EQ(ClassDirectory::Get().FindClass(0x10, kMoldingClass), cd);
}

TEST_F(LoadedModule, CreationsPublishTheOpsInterfaceOnce) {
    ClassDesc* cd = module->GetClassDesc(0);
    ASSERT_NE(cd, nullptr);
    for (BOOL loading : {FALSE, TRUE, FALSE}) {
        auto* obj = static_cast<Animatable*>(cd->Create(loading));
        if (obj) obj->DeleteThis();
    }
    EXPECT_EQ(cd->NumInterfaces(), 1);
    FPInterface* fpi = cd->GetInterface(kOpsID);
    ASSERT_NE(fpi, nullptr);
    FPInterfaceDesc* ops = fpi->GetDesc();
    ASSERT_NE(ops, nullptr);
    EXPECT_TRUE(ops->Errors().empty());
    EXPECT_EQ(std::wstring(ops->internal_name), L"QuarnelMoldingObjectOps");
    EXPECT_EQ(ops->description, 0);
    EXPECT_EQ(ops->cd, cd);
    EXPECT_EQ(ops->flags, FP_MIXIN);
    // Through the class directory, as the macro recorder finds it.
    EXPECT_EQ(GetInterface(0x10, kMoldingClass, kOpsID), fpi);

    struct Fn { int id; const wchar_t* name; int nargs; };
    const Fn expected[] = {{0, L"addBlob", 1}, {1, L"removeBlob", 1}, {2, L"pick", 0}, {3, L"add", 0}};
    ASSERT_EQ(ops->functions.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        FPFunctionDef* f = ops->functions[i];
        EXPECT_EQ(f->ID, expected[i].id);
        EXPECT_EQ(std::wstring(f->internal_name), expected[i].name);
        EXPECT_EQ(f->description, 0);
        EXPECT_EQ(f->result_type, TYPE_VOID);
        ASSERT_EQ(f->params.Count(), expected[i].nargs);
        if (expected[i].nargs) {
            EXPECT_EQ(std::wstring(f->params[0]->internal_name), L"NodeList");
            EXPECT_EQ(f->params[0]->type, TYPE_INODE);
        }
    }
    // Nothing serves the functions: a call is known but does nothing.
    EXPECT_EQ(ops->FindFn(L"ADDBLOB"), 0);
}

// Only a creation by mouse marks the icon size as not yet set: an object made
// by a script, or for a scene being loaded, counts as created.
TEST_F(LoadedModule, OnlyAMouseCreationLeavesTheIconSizeUnset) {
    ClassDesc* cd = module->GetClassDesc(0);
    ASSERT_NE(cd, nullptr);
    qnhost::Session session;
    auto icon = [](Object* o) { return static_cast<QuarnelMoldingObject*>(o)->DummySize; };
    for (BOOL loading : {FALSE, TRUE}) {
        auto* obj = static_cast<Object*>(cd->Create(loading));
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(icon(obj), 0.0f) << loading;
        obj->DeleteThis();
    }
    INode* scripted = session.CreateByScript(cd, L"Scripted");
    ASSERT_NE(scripted, nullptr);
    EXPECT_EQ(icon(scripted->GetObjectRef()), 0.0f);
    // The block's local name is string 512 of the module.
    IParamBlock2* pb = scripted->GetObjectRef()->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(std::wstring(pb->GetLocalName()), ModuleString(module->Instance(), 512));
    INode* mouse = session.CreateByMouse(cd, {});
    ASSERT_NE(mouse, nullptr);
    EXPECT_LT(icon(mouse->GetObjectRef()), 0.0f);
    session.Reset();
}

TEST(ModuleLoad, RefusesWhatIsNoModule) {
    std::string error;
    EXPECT_FALSE(qnhost::PluginModule::Load("/nonexistent/QuarnelMorlex.dlo", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    // The host's own library opens but exports none of the entry points.
    const std::string dir = std::string(QN_MODULE_PATH).substr(0, std::string(QN_MODULE_PATH).rfind('/') + 1);
    const int before = ClassDirectory::Get().Count();
    EXPECT_FALSE(qnhost::PluginModule::Load(dir + "libmaxhost.so", &error));
    EXPECT_NE(error.find("does not export DllMain"), std::string::npos) << error;
    EXPECT_EQ(ClassDirectory::Get().Count(), before);
}

TEST_F(LoadedModule, ASecondLoadOfTheSameModuleIsRefused) {
    std::string error;
    EXPECT_FALSE(qnhost::PluginModule::Load(QN_MODULE_PATH, &error));
    EXPECT_NE(error.find("loaded already"), std::string::npos) << error;
    // The first load is untouched: its class and strings are still there.
    EXPECT_EQ(ClassDirectory::Get().FindClass(0x10, kMoldingClass), module->GetClassDesc(0));
    EXPECT_FALSE(ModuleString(module->Instance(), 3).empty());
    EXPECT_EQ(module->GetClassDesc(0)->HInstance(), module->Instance());
}

TEST(ModuleUnload, ForgetsClassesAndResources) {
    std::string error;
    auto module = qnhost::PluginModule::Load(QN_MODULE_PATH, &error);
    ASSERT_TRUE(module) << error;
    HINSTANCE h = module->Instance();
    ASSERT_FALSE(ModuleString(h, 3).empty());
    module.reset();
    EXPECT_EQ(ClassDirectory::Get().FindClass(0x10, kMoldingClass), nullptr);
    EXPECT_TRUE(ModuleString(h, 3).empty());
    // A second load gets a new handle and works again.
    auto again = qnhost::PluginModule::Load(QN_MODULE_PATH, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_NE(again->Instance(), h);
    EXPECT_FALSE(ModuleString(again->Instance(), 3).empty());
}

}  // namespace
