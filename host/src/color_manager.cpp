// The colour manager: a table of theme colours, settable by the host.
#include <algorithm>
#include <cmath>
#include <map>

#include "iColorMan.h"

namespace {

BYTE Channel(float c) { return (BYTE)std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f); }

class ColorTable : public IColorManager {
public:
    COLORREF GetColor(int id, int state) override {
        const Point3 c = GetColorAsPoint3(id, state);
        return RGB(Channel(c.x), Channel(c.y), Channel(c.z));
    }
    Point3 GetColorAsPoint3(int id, int) override {
        auto it = colors_.find(id);
        return it == colors_.end() ? Point3(0.5f, 0.5f, 0.5f) : it->second;
    }
    void SetColor(int id, Point3 color) override { colors_[id] = color; }

private:
    std::map<int, Point3> colors_;
};

}  // namespace

IColorManager* GetColorManager() {
    static ColorTable table;
    return &table;
}
