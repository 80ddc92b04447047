// Headless drawing of world-space triangles: a fitted camera, a z-buffer,
// flat shading, and PNG output through stb's image writer.
#include "tools/morlex/picture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace morlex {

namespace {

constexpr float kMargin = 0.05f;         // of the image, on every side
constexpr float kFieldOfView = 0.7853982f;  // 45 degrees, perspective
constexpr float kAmbient = 0.3f;         // share of the colour a face turned away keeps

// A vector of length zero comes back as zero instead of being divided by its length, so a triangle
// whose cross product vanishes is shaded with the ambient share alone.
Point3 Normalized(const Point3& p) {
    const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return l > 0 ? p / l : Point3(0, 0, 0);
}

Point3 Cross(const Point3& a, const Point3& b) {
    return Point3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Clamps before scaling, since a value above 1 would not fit the byte: 0.5 gives 127.5 and rounds
// to 128, 1.2 gives 255.
std::uint8_t Channel(float v) { return (std::uint8_t)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

}  // namespace

// Sets up an orthonormal basis in which right x up = back, with back pointing from the scene to
// the viewer. Eye needs the basis, the centre and the distance, so they are set before the corners
// are projected; scale and offsets follow from that result.
PictureCamera::PictureCamera(PictureView view, const Box3& fit, int width, int height) : view_(view) {
    switch (view) {
        case PictureView::Top: right_ = {1, 0, 0}, up_ = {0, 1, 0}, back_ = {0, 0, 1}; break;
        case PictureView::Front: right_ = {1, 0, 0}, up_ = {0, 0, 1}, back_ = {0, -1, 0}; break;
        case PictureView::Perspective:
            // From the front, to the left and above, as a new perspective viewport.
            back_ = Normalized(Point3(-0.5f, -1.0f, 0.8f));
            // Z x back is horizontal, which keeps vertical lines upright in the picture. It needs
            // a back that is not parallel to Z. The up vector needs no normalizing, being the
            // product of two perpendicular unit vectors.
            right_ = Normalized(Cross(Point3(0, 0, 1), back_));
            up_ = Cross(back_, right_);
            break;
    }
    // With nothing to draw, a cube of side 2 around the origin stands in, so that the fit below
    // still has a size to work with.
    const Box3 box = fit.IsEmpty() ? Box3(Point3(-1, -1, -1), Point3(1, 1, 1)) : fit;
    centre_ = box.Center();
    const Point3 half = box.Size() / 2.0f;
    const float radius = std::max(std::sqrt(Dot(half, half)), 1e-3f);
    // Far enough back for the sphere around the box to fit the field of view: about 2.74 radii,
    // which leaves all the corners well in front of the eye.
    distance_ = radius / std::sin(kFieldOfView / 2) * 1.05f;

    // Fit the projected corners of the box into the image.
    scale_ = 1, offsetX_ = 0, offsetY_ = 0;
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    // The three low bits of c pick the maximum or minimum per axis: c = 5 is x max, y min, z max.
    for (int c = 0; c < 8; ++c) {
        const Point3 corner((c & 1) ? box.pmax.x : box.pmin.x, (c & 2) ? box.pmax.y : box.pmin.y,
                            (c & 4) ? box.pmax.z : box.pmin.z);
        const Point3 e = Eye(corner);
        for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], e[k]), hi[k] = std::max(hi[k], e[k]);
    }
    const float w = std::max(hi[0] - lo[0], 1e-6f), h = std::max(hi[1] - lo[1], 1e-6f);
    const float usableW = width * (1 - 2 * kMargin), usableH = height * (1 - 2 * kMargin);
    // One scale for both axes keeps the proportions. A 100 x 50 front view in a 640 x 480 image
    // has 576 x 432 usable pixels, so the ratios are 5.76 and 8.64 and the smaller one fits both
    // ways.
    scale_ = std::min(usableW / w, usableH / h);
    offsetX_ = width / 2.0f - scale_ * (lo[0] + hi[0]) / 2;
    // The sign differs from the X offset because Project subtracts the scaled y: image rows run
    // downward.
    offsetY_ = height / 2.0f + scale_ * (lo[1] + hi[1]) / 2;
}

// Screen-plane coordinates before the fit (x, y) and the depth key (z).
Point3 PictureCamera::Eye(const Point3& world) const {
    const Point3 d = world - centre_;
    const float ex = Dot(d, right_), ey = Dot(d, up_), ez = Dot(d, back_);
    if (view_ != PictureView::Perspective) return Point3(ex, ey, -ez);
    // The floor keeps a point level with or behind the eye from dividing by zero or flipping
    // sides.
    const float depth = std::max(distance_ - ez, 1e-6f);
    // 1/depth is what varies linearly across the screen.
    return Point3(ex / depth, ey / depth, -1.0f / depth);
}

Point3 PictureCamera::Project(const Point3& world) const {
    const Point3 e = Eye(world);
    return Point3(offsetX_ + scale_ * e.x, offsetY_ - scale_ * e.y, e.z);
}

Box3 PictureBounds(const std::vector<PictureItem>& items) {
    Box3 b;
    // Points that are not finite are left out one by one, so that a bad vertex cannot ruin the
    // fit; DrawPicture drops its triangle.
    for (const PictureItem& item : items)
        for (const Point3& p : item.triangles)
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) b += p;
    return b;
}

Picture DrawPicture(const std::vector<PictureItem>& items, PictureView view, int width, int height) {
    Picture pic;
    pic.width = std::max(width, 1);
    pic.height = std::max(height, 1);
    pic.rgb.resize((size_t)pic.width * (size_t)pic.height * 3);
    for (size_t i = 0; i < pic.rgb.size(); i += 3)
        for (int k = 0; k < 3; ++k) pic.rgb[i + (size_t)k] = Picture::kBackground[(size_t)k];
    // Infinity marks a pixel without a plain item: any finite depth beats it, and an overlay
    // passes its test there too.
    std::vector<float> depth((size_t)pic.width * (size_t)pic.height, std::numeric_limits<float>::infinity());
    const PictureCamera camera(view, PictureBounds(items), pic.width, pic.height);

    // Plain items first, overlays after, so that an overlay finds what it covers.
    for (int pass = 0; pass < 2; ++pass) {
        for (const PictureItem& item : items) {
            if (item.overlay != (pass == 1)) continue;
            for (size_t t = 0; t + 2 < item.triangles.size(); t += 3) {
                const Point3* w = &item.triangles[t];
                const Point3 p[3] = {camera.Project(w[0]), camera.Project(w[1]), camera.Project(w[2])};
                bool finite = true;
                for (const Point3& q : p) finite &= std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
                if (!finite) continue;
                // Twice the signed screen area. Zero means the triangle is seen edge-on, covers
                // nothing and would be a zero divisor below.
                const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
                if (area == 0) continue;
                const Point3 n = Normalized(Cross(w[1] - w[0], w[2] - w[0]));
                // The absolute value lights both sides alike, so winding does not matter. Face-on
                // gives 1, a turn of 60 degrees 0.3 + 0.7 * 0.5 = 0.65.
                const float shade = kAmbient + (1 - kAmbient) * std::fabs(Dot(n, camera.ViewDirection()));
                const std::uint8_t rgb[3] = {Channel(item.colour.r * shade), Channel(item.colour.g * shade),
                                             Channel(item.colour.b * shade)};
                const int x0 = std::max(0, (int)std::floor(std::min({p[0].x, p[1].x, p[2].x})));
                const int x1 = std::min(pic.width - 1, (int)std::ceil(std::max({p[0].x, p[1].x, p[2].x})));
                const int y0 = std::max(0, (int)std::floor(std::min({p[0].y, p[1].y, p[2].y})));
                const int y1 = std::min(pic.height - 1, (int)std::ceil(std::max({p[0].y, p[1].y, p[2].y})));
                for (int y = y0; y <= y1; ++y) {
                    for (int x = x0; x <= x1; ++x) {
                        const float px = x + 0.5f, py = y + 0.5f;
                        // Barycentric weights from the edge functions; either winding.
                        const float b0 = ((p[1].x - px) * (p[2].y - py) - (p[1].y - py) * (p[2].x - px)) / area;
                        const float b1 = ((p[2].x - px) * (p[0].y - py) - (p[2].y - py) * (p[0].x - px)) / area;
                        const float b2 = 1 - b0 - b1;
                        // A weight of zero counts as inside, so a pixel centre on an edge shared
                        // by two triangles is not left as a gap.
                        if (b0 < 0 || b1 < 0 || b2 < 0) continue;
                        const float z = b0 * p[0].z + b1 * p[1].z + b2 * p[2].z;
                        float& stored = depth[(size_t)y * (size_t)pic.width + (size_t)x];
                        // The tolerance absorbs rounding between an overlay and the faces it
                        // repeats, and grows with the stored depth. Clearly nearer plain faces
                        // still hide the overlay.
                        const bool wins = item.overlay ? z <= stored + 1e-4f * (std::fabs(stored) + 1e-3f) : z < stored;
                        if (!wins) continue;
                        // Overlays leave the depth alone, so each is tested against the plain
                        // items and a later overlay can paint over an earlier one.
                        if (!item.overlay) stored = z;
                        std::uint8_t* out = &pic.rgb[((size_t)y * (size_t)pic.width + (size_t)x) * 3];
                        out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
                    }
                }
            }
        }
    }
    return pic;
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
    // The last argument is the row stride in bytes; rows are packed without padding. The caller
    // may pass a null error to ignore the reason.
    if (!stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3)) {
        if (error) *error = "the PNG could not be written";
        return false;
    }
    return true;
}

}  // namespace morlex
