// A picture of what the viewport shows, drawn headlessly: world-space
// triangles with one flat colour per item, through a z-buffer, shaded by
// the angle to a light at the eye, into an RGB image; written as PNG.
//
// The camera looks at the bound box of everything drawn from a preset
// direction and fits it into the image with a small margin.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "box3.h"
#include "color.h"
#include "point3.h"

namespace morlex {

// One thing to draw: triangles (three world-space points each) in one colour.
// An overlay (the selected row's highlight, drawn over the same faces) wins
// over what lies at the same depth.
struct PictureItem {
    std::vector<Point3> triangles;
    Color colour;
    bool overlay = false;
};

enum class PictureView { Top, Front, Perspective };

// Where world points land in the picture.
class PictureCamera {
public:
    PictureCamera(PictureView view, const Box3& fit, int width, int height);
    // Pixel coordinates (x right, y down) and a depth key (smaller is nearer).
    Point3 Project(const Point3& world) const;
    // The eye-space direction toward the viewer, for the shading.
    Point3 ViewDirection() const { return back_; }

private:
    Point3 Eye(const Point3& world) const;
    PictureView view_;
    Point3 right_, up_, back_, centre_;
    float distance_ = 0;
    float scale_ = 1, offsetX_ = 0, offsetY_ = 0;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, rows top to bottom
    static constexpr std::array<std::uint8_t, 3> kBackground = {58, 58, 58};
    std::array<std::uint8_t, 3> At(int x, int y) const {
        const size_t i = ((size_t)y * (size_t)width + (size_t)x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// The bound box of the items' points (empty when there are none).
Box3 PictureBounds(const std::vector<PictureItem>& items);

// Draws the items; the camera is fitted to their bounds.
Picture DrawPicture(const std::vector<PictureItem>& items, PictureView view, int width, int height);

// Writes the picture as PNG; false with the reason when it cannot.
bool WritePng(const std::string& path, const Picture& picture, std::string* error);

}  // namespace morlex
