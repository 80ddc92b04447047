// The string loader of the plug-in library, exercised on the copy linked
// into this test: before and after the library entry, missing strings, the
// shared buffer and the 255-character limit.
#include <gtest/gtest.h>

#include <string>

#include "module_resources.h"
#include "plugin/quarnel_morlex.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, ULONG, LPVOID);

namespace {

TEST(GetString, FollowsTheLibraryEntryAndTheStringTable) {
    // Nothing before the entry has stored the handle.
    EXPECT_EQ(hInstance, nullptr);
    EXPECT_EQ(GetString(3), nullptr);

    HINSTANCE__ self{};
    EXPECT_TRUE(DllMain(&self, DLL_THREAD_ATTACH, nullptr));
    EXPECT_EQ(hInstance, nullptr);  // only the process attach acts
    EXPECT_TRUE(DllMain(&self, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(hInstance, &self);

    const MCHAR* name = GetString(3);
    ASSERT_NE(name, nullptr);
    const std::wstring first(name);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(GetString(999999), nullptr);

    // One shared buffer: the next call overwrites the text of the last.
    const MCHAR* category = GetString(2);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category, name);
    EXPECT_NE(std::wstring(name), first);

    // A long string comes back cut to 255 characters; an empty one is missing.
    const std::wstring longText(300, L'x');
    const ResourceString strings[] = {{3, longText.c_str()}, {4, L""}};
    const ResourceTable table = {strings, 2, nullptr, 0};
    ASSERT_TRUE(RegisterModuleResources(&self, &table));
    const MCHAR* cut = GetString(3);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::wstring(cut), std::wstring(255, L'x'));
    EXPECT_EQ(GetString(4), nullptr);
    UnregisterModuleResources(&self);
    EXPECT_EQ(GetString(3), nullptr);
    EXPECT_TRUE(DllMain(&self, DLL_PROCESS_DETACH, nullptr));
}

}  // namespace
