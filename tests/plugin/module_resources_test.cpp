// The module's own resources, read through the host's loader after the
// module attached: the rollout templates hold every control the rollouts and
// the parameter maps bind, and the strings the system names exist.
#include <gtest/gtest.h>

#include <set>

#include "plugin_module.h"
#include "windows.h"

namespace {

// Loads the module anew for each test and reads its resources through the instance handle of that
// load. The first test looks up dialog templates by id and checks their controls against fixed
// lists; the second asks for strings by id. The fixture holds the loaded module for the whole test
// body, since the handle finds nothing once the module is unloaded.
class ModuleResources : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        module = qnhost::PluginModule::Load(QN_MODULE_PATH, &error);
        ASSERT_TRUE(module) << error;
    }
    std::unique_ptr<qnhost::PluginModule> module;
};

TEST_F(ModuleResources, RolloutTemplatesHoldTheirControls) {
    // An empty list, as for 110, asks only that the template exists.
    struct Template { int id; std::vector<int> controls; };
    const Template templates[] = {
        {110, {}},
        {101, {1002, 1003, 1004, 1005, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018,
               1020, 1025, 1035, 1038, 1044, 1490, 1496, 1500, 1501, 1502, 1511, 1491, 1497, 1558, 1513, 1514, 1515,
               1492, 1498, 1528, 1527, 1526, 1525, 1574, 1575, 1624, 1626, 1635}},
        {102, {1029, 1033, 1034, 1036, 1042, 1043, 1146, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510, 1529, 1530,
               1546, 1557, 1560, 1561, 1571, 1573, 1577, 1587, 1588, 1596, 1603, 1604, 1605, 1607, 1608, 1610, 1621,
               1632, 1053, 1602, 1028, 1628}},
        {106, {1562, 1576}},
        {109, {1049, 1050}},
        {104, {1585, 1055, 1056, 1629}},
    };
    for (const Template& t : templates) {
        SCOPED_TRACE(t.id);
        const ResourceDialog* d = FindDialogTemplate(module->Instance(), t.id);
        ASSERT_NE(d, nullptr);
        std::set<int> have;
        for (int i = 0; i < d->numControls; ++i) {
            const int id = d->controls[i].id;
            // Controls with an id of zero or below are left out, so they may repeat; a positive id
            // may occur once per template, and insert reports a second one through its false
            // result.
            if (id > 0) {
                EXPECT_TRUE(have.insert(id).second) << "control " << id << " twice";
            }
        }
        // The check runs one way: a listed control must be present, while extra ones in the
        // template pass.
        for (int c : t.controls) EXPECT_TRUE(have.count(c)) << "control " << c;
    }
    const ResourceDialog* base = FindDialogTemplate(module->Instance(), 101);
    ASSERT_NE(base, nullptr);
    // This loop says nothing when no control has id 1002; the list for 101 above already demands
    // it.
    for (int i = 0; i < base->numControls; ++i)
        if (base->controls[i].id == 1002) {
            EXPECT_STREQ(base->controls[i].className, L"SysListView32");
        }
}

TEST_F(ModuleResources, NamedStringsExist) {
    wchar_t buf[256];
    ASSERT_GT(LoadStringW(module->Instance(), 1568, buf, 256), 0);
    EXPECT_STREQ(buf, L"How to");  // the rollups find the panel by this title
    const int ids[] = {1, 2, 3, 4, 16, 17, 512, 1531, 1532, 1533, 1566, 1582, 1583, 1584, 1630,
                       1536, 1535, 1538, 1634, 1539, 1580, 1563, 1564, 1609, 1542, 1543, 1545, 1586,
                       1549, 1551, 1550, 1553, 1554, 1589, 1590, 1591, 1592, 1593, 1611, 1612, 1613,
                       1616, 1617, 1618, 1619, 1620};
    // LoadStringW returns the number of characters copied, so a string that is present but empty
    // fails here too.
    for (int id : ids) EXPECT_GT(LoadStringW(module->Instance(), (UINT)id, buf, 256), 0) << id;
}

}  // namespace
