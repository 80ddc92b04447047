// The script engine and the macro recorder record what plug-ins send them.
#include <gtest/gtest.h>

#include "host_core.h"
#include "host_records.h"
#include "ifnpub.h"
#include "macrorec.h"
#include "maxscript/maxscript.h"
#include "session.h"
#include "triobj.h"

namespace {

TEST(ScriptEngine, RecordsEachCommandWithItsArguments) {
    // The command list outlives a single test, so it is emptied before anything is counted.
    qnhost::ClearHostRecords();
    EXPECT_TRUE(ExecuteMAXScriptScript(L"QuarnelMorlexOnSetSurfHandle(Anim_Handle)",
                                       MAXScript::ScriptSource::NonEmbedded, FALSE, nullptr, TRUE));
    FPValue result;
    ExecuteMAXScriptScript(L"x()", MAXScript::ScriptSource::Dynamic, TRUE, &result, FALSE);
    const auto& cmds = qnhost::ScriptCommands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(std::wstring(cmds[0].text), L"QuarnelMorlexOnSetSurfHandle(Anim_Handle)");
    // The source is kept as a plain integer: NonEmbedded reads back as 2 and Dynamic as 3.
    EXPECT_EQ(cmds[0].source, 2);
    EXPECT_EQ(cmds[0].quietErrors, FALSE);
    // Follows from the result pointer: null here, while the second command passed &result.
    EXPECT_FALSE(cmds[0].wantsResult);
    EXPECT_EQ(cmds[0].logQuietErrors, TRUE);
    EXPECT_EQ(cmds[1].source, 3);
    EXPECT_TRUE(cmds[1].wantsResult);

    // A handler answers for the engine and may fill the result.
    qnhost::SetScriptHandler([](const MCHAR* text, FPValue* r) {
        // The check is needed because the "bad" call below passes no result pointer.
        if (r) r->Load(TYPE_INT, 5);
        return std::wstring(text) == L"ok" ? TRUE : FALSE;
    });
    EXPECT_TRUE(ExecuteMAXScriptScript(L"ok", MAXScript::ScriptSource::NonEmbedded, FALSE, &result));
    EXPECT_EQ(result.i, 5);
    EXPECT_FALSE(ExecuteMAXScriptScript(L"bad", MAXScript::ScriptSource::NonEmbedded));
    // Two commands from before the handler and two after it: a command is recorded even when the
    // handler answers FALSE.
    EXPECT_EQ(qnhost::ScriptCommands().size(), 4u);
    qnhost::ClearHostRecords();
    EXPECT_TRUE(qnhost::ScriptCommands().empty());
    // Clearing also removed the handler, so "bad" gets the default answer TRUE again.
    EXPECT_TRUE(ExecuteMAXScriptScript(L"bad", MAXScript::ScriptSource::NonEmbedded));
}

TEST(MacroRecorder, WritesCallsAsScriptLines) {
    qnhost::Session session;
    qnhost::ClearHostRecords();
    INode* box = session.CreateNode(CreateNewTriObject(), L"Box001");
    INode* spaced = session.CreateNode(CreateNewTriObject(), L"My Box");
    // After the name come the number of positional arguments and the number of keyword arguments,
    // then a type code and value for each. A node is written as $ and its name, quoted if the name
    // holds a space.
    macroRecorder->FunctionCall(L"$.QuarnelMoldingObjectOps.AddBlob", 1, 0, mr_reftarg, box);
    macroRecorder->FunctionCall(L"$.QuarnelMoldingObjectOps.AddBlob", 1, 0, mr_reftarg, spaced);
    // Each keyword argument puts its name before the type code, so L"size", mr_float, 2.5 becomes
    // size:2.5. Quotes inside a string are escaped with a backslash.
    macroRecorder->FunctionCall(L"f", 2, 2, mr_int, 3, mr_string, L"a \"b\"", L"size", mr_float, 2.5, L"on",
                                mr_bool, TRUE);
    macroRecorder->FunctionCall(L"$.QuarnelMoldingObjectOps.pick", 0, 0);
    macroRecorder->Disable();
    macroRecorder->FunctionCall(L"hidden", 0, 0);
    macroRecorder->Enable();
    // Variable arguments carry no type of their own, so reading cannot go on past an unknown code.
    // The argument already read is kept and the line ends in a script comment.
    macroRecorder->FunctionCall(L"g", 2, 0, mr_int, 1, 77, 5);  // 77 is no type code
    const auto& lines = qnhost::MacroRecorderLines();
    // Six calls were made, and the one between Disable and Enable left no line.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(std::wstring(lines[0]), L"$.QuarnelMoldingObjectOps.AddBlob $Box001");
    EXPECT_EQ(std::wstring(lines[1]), L"$.QuarnelMoldingObjectOps.AddBlob $'My Box'");
    EXPECT_EQ(std::wstring(lines[2]), L"f 3 \"a \\\"b\\\"\" size:2.5 on:true");
    EXPECT_EQ(std::wstring(lines[3]), L"$.QuarnelMoldingObjectOps.pick()");
    EXPECT_EQ(std::wstring(lines[4]), L"g 1 -- unreadable argument");
}

}  // namespace
