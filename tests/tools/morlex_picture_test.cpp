// The headless picture: the size asked for, every drawn pixel inside the
// projection of the bound box, nearer faces over farther ones, an overlay
// over what it covers, and a PNG that reads back to the same pixels.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cmath>

#include "morlex_fixture.h"
#include "tools/morlex/picture.h"
#include "tools/morlex/primitives.h"

namespace {

morlex::PictureItem Triangles(const Mesh& m, Color c, bool overlay = false) {
    morlex::PictureItem item;
    for (int i = 0; i < m.numFaces; ++i)
        for (int k = 0; k < 3; ++k) item.triangles.push_back(m.verts[m.faces[i].v[k]]);
    item.colour = c;
    item.overlay = overlay;
    return item;
}

// A flat square of side s at height z with its corner at (x, y).
morlex::PictureItem Square(float x, float y, float z, float s, Color c, bool overlay = false) {
    morlex::PictureItem item;
    const Point3 a(x, y, z), b(x + s, y, z), d(x + s, y + s, z), e(x, y + s, z);
    item.triangles = {a, b, d, a, d, e};
    item.colour = c;
    item.overlay = overlay;
    return item;
}

bool IsBackground(const morlex::Picture& p, int x, int y) { return p.At(x, y) == morlex::Picture::kBackground; }

TEST(MorlexPicture, DrawnPixelsLieInsideTheProjectedBoundBox) {
    Mesh box = morlex::MakeBox(Point3(40, 10, 6), 0);
    for (int i = 0; i < box.numVerts; ++i) box.verts[i] += Point3(100, 50, 0);  // away from the origin
    const std::vector<morlex::PictureItem> items = {Triangles(box, Color(0.8f, 0.7f, 0.2f))};
    for (morlex::PictureView view : {morlex::PictureView::Top, morlex::PictureView::Front, morlex::PictureView::Perspective}) {
        SCOPED_TRACE((int)view);
        const morlex::Picture pic = morlex::DrawPicture(items, view, 160, 100);
        ASSERT_EQ(pic.width, 160);
        ASSERT_EQ(pic.height, 100);
        ASSERT_EQ(pic.rgb.size(), 160u * 100u * 3u);
        const morlex::PictureCamera camera(view, morlex::PictureBounds(items), 160, 100);
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        const Box3 b = morlex::PictureBounds(items);
        for (int c = 0; c < 8; ++c) {
            const Point3 p = camera.Project(Point3((c & 1) ? b.pmax.x : b.pmin.x, (c & 2) ? b.pmax.y : b.pmin.y,
                                                   (c & 4) ? b.pmax.z : b.pmin.z));
            lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
            hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
        }
        // The bound box fills the picture but for the margin.
        EXPECT_TRUE(std::fabs(hi[0] - lo[0] - 144) < 1 || std::fabs(hi[1] - lo[1] - 90) < 1);
        int drawn = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                if (IsBackground(pic, x, y)) continue;
                ++drawn;
                EXPECT_GE(x + 1, lo[0]);
                EXPECT_LE(x, hi[0]);
                EXPECT_GE(y + 1, lo[1]);
                EXPECT_LE(y, hi[1]);
            }
        EXPECT_GT(drawn, 0.3 * (hi[0] - lo[0]) * (hi[1] - lo[1]));
    }
}

TEST(MorlexPicture, NearerFacesWinAndOverlaysCoverWhatTheyMatch) {
    const Color red(1.0f, 0.0f, 0.0f), blue(0.0f, 0.0f, 1.0f), green(0.0f, 1.0f, 0.0f);
    // Seen from the top: blue lies above red where they overlap; the green
    // overlay matches the red square.
    const std::vector<morlex::PictureItem> items = {Square(1, 1, 1, 2, blue), Square(0, 0, 0, 2, red),
                                                    Square(0, 0, 0, 2, green, true)};
    const morlex::Picture pic = morlex::DrawPicture(items, morlex::PictureView::Top, 120, 120);
    const morlex::PictureCamera camera(morlex::PictureView::Top, morlex::PictureBounds(items), 120, 120);
    auto at = [&](float x, float y) {
        const Point3 p = camera.Project(Point3(x, y, 0));
        return pic.At((int)p.x, (int)p.y);
    };
    using RGB = std::array<std::uint8_t, 3>;
    EXPECT_EQ(at(0.5f, 0.5f), (RGB{0, 255, 0}));    // the overlay over red
    EXPECT_EQ(at(1.5f, 1.5f), (RGB{0, 0, 255}));    // blue is nearer than red and its overlay
    EXPECT_EQ(at(2.5f, 2.5f), (RGB{0, 0, 255}));
    EXPECT_EQ(at(2.5f, 0.5f), morlex::Picture::kBackground);
}

TEST(MorlexPicture, PngReadsBackToTheSamePixels) {
    const morlex::Picture pic =
        morlex::DrawPicture({Triangles(morlex::MakeCylinder(3, 5, 12, 0), Color(0.2f, 0.6f, 0.9f))},
                            morlex::PictureView::Perspective, 64, 48);
    morlextest::Folder dir;
    std::string error;
    ASSERT_TRUE(morlex::WritePng(dir.Path("p.png"), pic, &error)) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(dir.Path("p.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_TRUE(std::equal(pic.rgb.begin(), pic.rgb.end(), data));
    stbi_image_free(data);
    EXPECT_FALSE(morlex::WritePng(dir.Path("no/such/p.png"), pic, &error));
}

}  // namespace
