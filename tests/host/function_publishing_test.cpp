// Function publishing: descriptors from the declaration form, checked calls
// through a function map, lookup by ID through class descriptors.
#include <gtest/gtest.h>

#include "class_directory.h"
#include "ifnpub.h"
#include "inode.h"
#include "plugapi.h"

namespace {

const Interface_ID kTestID(0x1234, 0x5678);
// The IDs are out of order and have gaps, so position and ID differ: fn_sum is declared third but
// has ID 3, and 4 belongs to no function.
enum { fn_count = 0, fn_select = 5, fn_sum = 3, fn_replace = 8, fn_scale = 9 };

// Built on the first call and shared afterwards, so its address can be compared. Each function
// entry ends with its argument count, and that many groups of name, 0 and type must follow before
// the next function or p_end.
FPInterfaceDesc& TestDesc() {
    static FPInterfaceDesc desc(kTestID, L"testOps", 0, nullptr, FP_MIXIN,
                                fn_count, L"GetCount", 0, TYPE_INT, 0, 0,
                                fn_select, L"Select", 0, TYPE_VOID, 0, 1,
                                    L"index", 0, TYPE_INT,
                                fn_sum, L"Sum", 0, TYPE_INT, 0, 1,
                                    L"values", 0, TYPE_INT_TAB,
                                fn_replace, L"Replace", 0, TYPE_VOID, 0, 3,
                                    L"node", 0, TYPE_INODE,
                                    L"index", 0, TYPE_INT,
                                    L"reset", 0, TYPE_BOOL,
                                fn_scale, L"Scale", 0, TYPE_FLOAT, 0, 1,
                                    L"by", 0, TYPE_FLOAT,
                                p_end);
    return desc;
}

class Counter : public FPMixinInterface {
public:
    // Every published method raises calls, so a count of 0 proves that a refused call never got
    // in.
    int count = 7, selected = -1, calls = 0;
    INode* node = nullptr;
    int index = 0, reset = 0;

    FPInterfaceDesc* GetDesc() override { return &TestDesc(); }
    int GetCount() { ++calls; return count; }
    void Select(int i) { ++calls; selected = i; }
    int Sum(Tab<int>* t) {
        ++calls;
        int s = 0;
        // A null table sums to 0 instead of being dereferenced.
        for (int k = 0; t && k < t->Count(); ++k) s += (*t)[k];
        return s;
    }
    void Replace(INode* n, int i, int r) { ++calls; node = n; index = i; reset = r; }
    float Scale(float f) { ++calls; return f * 2.0f; }

    // The map ties each ID to a method, and its types have to agree with those in TestDesc: Invoke
    // checks against the descriptor, while the map picks the method and unpacks the arguments.
    BEGIN_FUNCTION_MAP
        FN_0(fn_count, TYPE_INT, GetCount)
        VFN_1(fn_select, Select, TYPE_INT)
        FN_1(fn_sum, TYPE_INT, Sum, TYPE_INT_TAB)
        VFN_3(fn_replace, Replace, TYPE_INODE, TYPE_INT, TYPE_BOOL)
        FN_1(fn_scale, TYPE_FLOAT, Scale, TYPE_FLOAT)
    END_FUNCTION_MAP
};

TEST(FunctionPublishing, DescriptorReadsTheDeclaration) {
    FPInterfaceDesc& d = TestDesc();
    EXPECT_TRUE(d.Errors().empty());
    EXPECT_EQ(d.GetID(), kTestID);
    EXPECT_EQ(d.flags, FP_MIXIN);
    ASSERT_EQ(d.functions.Count(), 5);
    FPFunctionDef* f = d.GetFnDef((FunctionID)fn_replace);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->params.Count(), 3);
    EXPECT_EQ(std::wstring(f->params[2]->internal_name), L"reset");
    EXPECT_EQ(f->params[2]->type, TYPE_BOOL);
    // Lookup by name ignores case, as the function is declared as "Select".
    EXPECT_EQ(d.FindFn(L"select"), fn_select);
    EXPECT_EQ(d.FindFn(L"nothing"), FP_NO_FUNCTION);
    Counter c;
    // Counter defines neither GetID nor FindFn; the base class answers both from what GetDesc
    // returns.
    EXPECT_EQ(c.GetID(), kTestID);
    EXPECT_EQ(c.FindFn(L"Sum"), fn_sum);
}

TEST(FunctionPublishing, DamagedDeclarationStopsWithAnError) {
    // The second function lacks its argument's type.
    FPInterfaceDesc bad(Interface_ID(1, 2), L"bad", 0, nullptr, 0,
                        0, L"a", 0, TYPE_VOID, 0, 0,
                        1, L"b", 0, TYPE_VOID, 0, 1, L"x", 0,
                        p_end);
    EXPECT_FALSE(bad.Errors().empty());
    // Reading stops at the damaged argument, but the functions read so far stay, the second one
    // with no parameters.
    EXPECT_EQ(bad.functions.Count(), 2);
    EXPECT_EQ(bad.functions[1]->params.Count(), 0);
    // A repeated function ID is refused.
    FPInterfaceDesc twice(Interface_ID(1, 3), L"twice", 0, nullptr, 0,
                          0, L"a", 0, TYPE_VOID, 0, 0,
                          0, L"b", 0, TYPE_VOID, 0, 0, p_end);
    EXPECT_FALSE(twice.Errors().empty());
    // The first function with the ID is kept and the repeat is dropped.
    EXPECT_EQ(twice.functions.Count(), 1);
}

TEST(FunctionPublishing, InvokeChecksTheCallAndDispatches) {
    Counter c;
    FPValue result;
    EXPECT_EQ(c.Invoke(fn_count, 0, result), FPS_OK);
    EXPECT_EQ(result.type, TYPE_INT);
    EXPECT_EQ(result.i, 7);

    FPParams one(1, TYPE_INT, 4);
    // This form takes no result value and suits functions that return nothing.
    EXPECT_EQ(c.Invoke(fn_select, &one), FPS_OK);
    EXPECT_EQ(c.selected, 4);

    Tab<int> values;
    for (int v : {1, 2, 3, 10}) values.AppendCopy(v);
    FPParams tab(1, TYPE_INT_TAB, &values);
    // The table is passed by pointer, and 1 + 2 + 3 + 10 gives 16.
    EXPECT_EQ(c.Invoke(fn_sum, 0, result, &tab), FPS_OK);
    EXPECT_EQ(result.i, 16);

    // A bool arrives as an int; a float given for an int converts.
    INode* n = reinterpret_cast<INode*>(0x1000);
    // The second argument is declared as an int, so 2.9 is cut to 2 and not rounded to 3.
    FPParams three(3, TYPE_INODE, n, TYPE_FLOAT, 2.9f, TYPE_BOOL, true);
    EXPECT_EQ(c.Invoke(fn_replace, &three), FPS_OK);
    EXPECT_EQ(c.node, n);
    EXPECT_EQ(c.index, 2);
    EXPECT_EQ(c.reset, 1);
    EXPECT_EQ(three.params[1].type, TYPE_FLOAT);  // the caller's values stay as given

    // The conversion also works the other way: the int 3 becomes 3.0, and Scale doubles it to 6.0.
    FPParams half(1, TYPE_INT, 3);
    EXPECT_EQ(c.Invoke(fn_scale, 0, result, &half), FPS_OK);
    EXPECT_EQ(result.type, TYPE_FLOAT);
    EXPECT_FLOAT_EQ(result.f, 6.0f);
}

TEST(FunctionPublishing, BadCallsNeverReachTheFunction) {
    Counter c;
    FPValue result;
    Tab<int> values;
    FPParams none;
    FPParams wrongType(1, TYPE_INT_TAB, &values);
    FPParams tooMany(2, TYPE_INT, 1, TYPE_INT, 2);
    struct Case { FunctionID fid; FPParams* p; FPStatus want; };
    // The argument count must match exactly. A null list and an empty one both fail for Select,
    // and surplus arguments fail even for GetCount, which takes none.
    const Case cases[] = {
        {42, nullptr, FPS_NO_SUCH_FUNCTION},   // not in the descriptor
        {4, nullptr, FPS_NO_SUCH_FUNCTION},
        {fn_select, nullptr, FPS_FAIL},        // argument missing
        {fn_select, &none, FPS_FAIL},
        {fn_select, &wrongType, FPS_FAIL},     // a table where an int belongs
        {fn_select, &tooMany, FPS_FAIL},
        {fn_count, &tooMany, FPS_FAIL},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fid);
        EXPECT_EQ(c.Invoke(k.fid, 0, result, k.p), k.want);
    }
    // Checked once after the loop, so the zero covers all the cases together; selected still has
    // its initial -1.
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(c.selected, -1);
    // Called without the descriptor's check, the map itself refuses a short call.
    EXPECT_EQ(c._dispatch_fn(fn_select, 0, result, nullptr), FPS_FAIL);
    EXPECT_EQ(c._dispatch_fn(99, 0, result, nullptr), FPS_NO_SUCH_FUNCTION);
    EXPECT_EQ(c.calls, 0);
}

TEST(FunctionPublishing, ValuesOfTheWrongKindStayVoid) {
    // A plain 5 is no node and a text is no int; in both cases the value drops the requested type
    // and becomes void.
    FPValue v(TYPE_INODE, 5);
    EXPECT_EQ(v.type, TYPE_VOID);
    FPValue s(TYPE_INT, L"text");
    EXPECT_EQ(s.type, TYPE_VOID);
    FPValue ok(TYPE_STRING, L"text");
    EXPECT_EQ(ok.type, TYPE_STRING);
}

class TestClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return FALSE; }
    void* Create(BOOL) override { return nullptr; }
    const MCHAR* ClassName() override { return L"Test"; }
    const MCHAR* NonLocalizedClassName() override { return L"Test"; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0xABCD, 0xEF01); }
    const MCHAR* Category() override { return L""; }
};

TEST(FunctionPublishing, InterfacesAreFoundByClassAndID) {
    TestClassDesc cd;
    // Added twice on purpose: the descriptor keeps one entry for each interface ID.
    cd.AddInterface(&TestDesc());
    cd.AddInterface(&TestDesc());
    EXPECT_EQ(cd.NumInterfaces(), 1);
    EXPECT_EQ(cd.GetInterface(kTestID), &TestDesc());
    EXPECT_EQ(cd.GetInterface(Interface_ID(9, 9)), nullptr);

    // The descriptor already holds the interface, but the global lookup goes through the class
    // directory and finds nothing until the class is added there.
    EXPECT_EQ(GetInterface(GEOMOBJECT_CLASS_ID, Class_ID(0xABCD, 0xEF01), kTestID), nullptr);
    ASSERT_TRUE(ClassDirectory::Get().AddClass(&cd));
    EXPECT_EQ(GetInterface(GEOMOBJECT_CLASS_ID, Class_ID(0xABCD, 0xEF01), kTestID), &TestDesc());
    // A second class with the same identity is refused.
    TestClassDesc other;
    EXPECT_FALSE(ClassDirectory::Get().AddClass(&other));
    // The directory is shared by the whole process while cd is a local, so cd has to be taken out
    // before the test returns.
    ClassDirectory::Get().RemoveClass(&cd);
    EXPECT_EQ(GetInterface(GEOMOBJECT_CLASS_ID, Class_ID(0xABCD, 0xEF01), kTestID), nullptr);
}

}  // namespace
