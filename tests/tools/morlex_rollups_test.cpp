// morlex --rollups: a PNG of the molding object's rollups, opened for
// editing with its first row selected, laid out from the module's dialog
// templates; a picture that cannot be written leaves nothing behind.
#include "morlex_fixture.h"

#include <stb_image.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "module_resources.h"
#include "plugin_module.h"
#include "resources/resource.h"
#include "rollup_picture.h"

namespace {

using qnhost::RollupPicture;

const std::string kExampleFile = std::string(QN_SOURCE_DIR) + "/tools/morlex/examples/example.json";

// Pixels of a template rectangle edge (dialog units) with the template's
// font: S points make a horizontal unit S/4 and a vertical one 2S/8 pixels.
int Across(const ResourceDialog& d, int units) { return units * d.fontSize / 4; }
int Down(const ResourceDialog& d, int units) { return units * 2 * d.fontSize / 8; }

struct Decoded {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    qnhost::Rgb At(int x, int y) const {
        const size_t i = ((size_t)y * (size_t)width + (size_t)x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Decoded Decode(const std::string& path) {
    Decoded d;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &d.width, &d.height, &n, 3);
    EXPECT_NE(data, nullptr) << path;
    if (data) d.rgb.assign(data, data + (size_t)d.width * (size_t)d.height * 3);
    stbi_image_free(data);
    return d;
}

TEST(MorlexRollups, APictureOfTheOpenRollupsWithTheFirstRowSelected) {
    // The example with its last row selected: the picture shows the first.
    std::ifstream in(kExampleFile);
    nlohmann::json scene = nlohmann::json::parse(in);
    scene["params"]["SelectedNodeIndex"] = 2;
    morlextest::Folder dir;
    const std::string file = dir.Write("scene.json", scene.dump());
    const auto r = morlextest::Run({file, "-o", dir.Path("m.obj"), "--rollups", dir.Path("r.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("wrote " + dir.Path("r.png")), std::string::npos) << r.out;
    const Decoded pic = Decode(dir.Path("r.png"));

    // The panels of an existing object, How-to hidden, all open, top to
    // bottom in the margins.
    std::string error;
    const auto module = qnhost::PluginModule::Load(QN_MODULE_PATH, &error);
    ASSERT_TRUE(module) << error;
    const int shown[] = {IDD_BASE_PARAMS, IDD_PARAMS, IDD_ADVANCED, IDD_UPDATE, IDD_ABOUT};
    int width = 0, height = 2 * RollupPicture::kMargin - RollupPicture::kPanelGap;
    for (int id : shown) {
        const ResourceDialog* d = FindDialogTemplate(module->Instance(), id);
        ASSERT_TRUE(d) << id;
        width = std::max(width, Across(*d, d->cx));
        height += RollupPicture::kTitleHeight + Down(*d, d->cy) + RollupPicture::kPanelGap;
    }
    EXPECT_EQ(pic.width, width + 2 * RollupPicture::kMargin);
    EXPECT_EQ(pic.height, height);

    // The source list, first in the Base Params panel: the first of its
    // three 16-pixel rows is the selected one.
    const ResourceDialog* base = FindDialogTemplate(module->Instance(), IDD_BASE_PARAMS);
    const ResourceControl* list = nullptr;
    for (int i = 0; i < base->numControls; ++i)
        if (base->controls[i].id == IDC_1002) list = &base->controls[i];
    ASSERT_TRUE(list);
    const int left = RollupPicture::kMargin + Across(*base, list->x) + 1;
    const int top = RollupPicture::kMargin + RollupPicture::kTitleHeight + Down(*base, list->y) + 1;
    int selected[3] = {0, 0, 0};
    for (int row = 0; row < 3; ++row)
        for (int y = top + row * 16; y < top + (row + 1) * 16; ++y)
            for (int x = left; x < left + Across(*base, list->cx) - 2; ++x)
                selected[row] += pic.At(x, y) == RollupPicture::kSelection;
    EXPECT_GT(selected[0], 0);
    EXPECT_EQ(selected[1], 0);
    EXPECT_EQ(selected[2], 0);
}

TEST(MorlexRollups, APictureThatCannotBeWrittenLeavesNothing) {
    morlextest::Folder dir;
    const auto r = morlextest::Run({"-o", dir.Path("m.obj"), "--rollups", dir.Path("missing/r.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write " + dir.Path("missing/r.png")), std::string::npos) << r.err;
    EXPECT_TRUE(dir.Files().empty());
    // Naming another output's file is a usage error.
    const auto same = morlextest::Run({"-o", dir.Path("m.obj"), "--rollups", dir.Path("m.obj")});
    EXPECT_EQ(same.status, 2);
    EXPECT_TRUE(dir.Files().empty());
}

}  // namespace
