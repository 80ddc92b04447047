// The resource loader (LoadStringW, dialog templates) and the converter of
// resource scripts, tools/rc_to_cpp.py.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "windows.h"

namespace {

// Exercises resource lookup at run time and the script converter that produces such tables. The
// loader tests register a small hand-written table under a module's address, look strings and
// dialogs up through that handle, and unregister it again. The converter tests run the Python tool
// as a separate process on scripts written to a temporary directory, then search its output or its
// error text.
const ResourceString kStrings[] = {{1, L"Hello"}, {2, L""}, {7, L"0123456789"}};
const ResourceControl kControls[] = {{L"OK", 1, L"Button", 0x10000, 4, 4, 40, 12, 0}};
const ResourceDialog kDialogs[] = {{101, 0, 0, 108, 50, 0x40, 0, L"", L"MS Sans Serif", 8, kControls, 1}};
// The counts 3 and 1 must match the arrays, since the pointers carry no length.
const ResourceTable kTable = {kStrings, 3, kDialogs, 1};

TEST(StringResources, CopiesWithinTheBufferAndAnswersTheLength) {
    // Only the address matters: it serves as the module handle.
    HINSTANCE__ module{};
    ASSERT_TRUE(RegisterModuleResources(&module, &kTable));
    wchar_t buf[8];
    // The answer counts characters without the terminator.
    EXPECT_EQ(LoadStringW(&module, 1, buf, 8), 5);
    EXPECT_STREQ(buf, L"Hello");
    // Cut to the buffer, terminator included.
    EXPECT_EQ(LoadStringW(&module, 7, buf, 8), 7);
    // Seven characters and the terminator fill the buffer of 8.
    EXPECT_STREQ(buf, L"0123456");
    EXPECT_EQ(LoadStringW(&module, 7, buf, 1), 0);
    EXPECT_STREQ(buf, L"");
    // Missing, empty, unknown module, null handle, null buffer.
    wcscpy(buf, L"keep");
    // A missing string also clears the buffer, so the old "keep" must be gone.
    EXPECT_EQ(LoadStringW(&module, 3, buf, 8), 0);
    EXPECT_STREQ(buf, L"");
    // An empty string answers 0 just like a missing one; the return value cannot tell them apart.
    EXPECT_EQ(LoadStringW(&module, 2, buf, 8), 0);
    HINSTANCE__ other{};
    EXPECT_EQ(LoadStringW(&other, 1, buf, 8), 0);
    EXPECT_EQ(LoadStringW(nullptr, 1, buf, 8), 0);
    EXPECT_EQ(LoadStringW(&module, 1, nullptr, 8), 0);
    // A zero-length buffer receives a pointer to the resource itself.
    const wchar_t* direct = nullptr;
    // With size 0 the buffer argument is taken as the address of a pointer, hence the cast. The
    // full length of 10 comes back, not a cut one.
    EXPECT_EQ(LoadStringW(&module, 7, reinterpret_cast<LPWSTR>(&direct), 0), 10);
    // The addresses are equal, so nothing was copied. Index 2 holds string 7.
    EXPECT_EQ(direct, kStrings[2].text);

    const ResourceDialog* d = FindDialogTemplate(&module, 101);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->numControls, 1);
    EXPECT_EQ(FindDialogTemplate(&module, 102), nullptr);
    UnregisterModuleResources(&module);
    EXPECT_EQ(LoadStringW(&module, 1, buf, 8), 0);
    EXPECT_EQ(FindDialogTemplate(&module, 101), nullptr);
    EXPECT_FALSE(RegisterModuleResources(nullptr, &kTable));
}

// Runs the converter on a script; answers its exit status and fills the
// output and the error text.
int Convert(const std::string& rc, const std::string& header, std::string* out, std::string* err) {
    namespace fs = std::filesystem;
    // The process ID keeps test programs running in parallel out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("rc_to_cpp_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool reads it.
    std::ofstream(dir / "ids.h") << header;
    std::ofstream(dir / "test.rc") << rc;
    // Three steps up lead from this source file past host and tests to the root that holds tools.
    const fs::path tool = fs::path(__FILE__).parent_path().parent_path().parent_path() / "tools" / "rc_to_cpp.py";
    // The single quotes keep paths with spaces in one piece for the shell.
    const std::string cmd = "python3 '" + tool.string() + "' '" + (dir / "test.rc").string() + "' '" +
                            (dir / "out.cpp").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    std::stringstream o, e;
    // If the tool wrote no output file, nothing is inserted and the text stays empty.
    o << std::ifstream(dir / "out.cpp").rdbuf();
    e << std::ifstream(dir / "err.txt").rdbuf();
    *out = o.str();
    *err = e.str();
    // Later calls in the same process reuse this path, so no old output may remain.
    fs::remove_all(dir);
    return status;
}

TEST(RcToCpp, ConvertsStringsAndDialogs) {
    const std::string header = "#define IDS_NAME 3\n#define IDC_LIST 1002\n#define IDD_MAIN 101\n";
    const std::string rc =
        "#include \"ids.h\"\n#include <windows.h>\n"
        "STRINGTABLE\nBEGIN\n    IDS_NAME \"Say \"\"hi\"\"\"\n    1568 \"How to\"\nEND\n"
        "IDD_MAIN DIALOGEX 0, 0, 108, 60\nSTYLE DS_SETFONT | WS_CHILD\nFONT 8, \"MS Sans Serif\"\nBEGIN\n"
        "    CONTROL \"\", IDC_LIST, \"SysListView32\", LVS_REPORT | WS_TABSTOP, 4, 4, 100,\n        40\n"
        "    LTEXT \"Label\", IDC_STATIC, 4, 48, 40, 8\nEND\n";
    std::string out, err;
    ASSERT_EQ(Convert(rc, header, &out, &err), 0) << err;
    // A doubled quote in the script stands for one quote, which the C++ output then escapes.
    EXPECT_NE(out.find("{3u, L\"Say \\\"hi\\\"\"}"), std::string::npos) << out;
    EXPECT_NE(out.find("{1568u, L\"How to\"}"), std::string::npos);
    // The statement continues on the next line, where the height 40 stands. LVS_REPORT is 1 and
    // WS_TABSTOP 0x10000, together 0x00010001.
    EXPECT_NE(out.find("{L\"\", 1002, L\"SysListView32\", 0x00010001u, 4, 4, 100, 40, 0x00000000u}"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("{L\"Label\", -1, L\"Static\""), std::string::npos);
    // DS_SETFONT is 0x40 and WS_CHILD 0x40000000, which combine to 0x40000040.
    EXPECT_NE(out.find("{101, 0, 0, 108, 60, 0x40000040u"), std::string::npos);
}

TEST(RcToCpp, RefusesDamagedScriptsNamingTheLine) {
    struct Case { const char* rc; const char* message; };
    const Case cases[] = {
        {"STRINGTABLE\nBEGIN\n    NO_SUCH_ID \"x\"\nEND\n", "test.rc:3: unknown symbol NO_SUCH_ID"},
        {"STRINGTABLE\nBEGIN\n    5 \"open\nEND\n", "test.rc:3: unterminated string"},
        {"STRINGTABLE\nBEGIN\n    5 \"x\"\n", "END missing"},
        {"STRINGTABLE\nBEGIN\n    5 \"x\"\n    5 \"y\"\nEND\n", "string 5 defined twice"},
        {"7 DIALOGEX 0, 0, 10\nBEGIN\nEND\n", "test.rc:1: a dialog needs"},
        {"7 DIALOGEX 0, 0, 10, 10\nBEGIN\n    CONTROL \"a\", 1, Button, 0, 1, 2, 3, 4\nEND\n",
         "test.rc:3: the control class must be a quoted name"},
        {"7 DIALOGEX 0, 0, 10, 10\nBEGIN\n    WIDGET 1, 2, 3\nEND\n", "unknown control statement WIDGET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rc);
        std::string out, err;
        EXPECT_NE(Convert(c.rc, "", &out, &err), 0);
        // A substring search, so the tool may print more around the expected message.
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // A refused script must leave no partial output that a build could pick up.
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
