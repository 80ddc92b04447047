// A small raster for headless pictures of the user interface: an RGB image
// with filled and framed rectangles, and text in a TrueType font rasterised
// with stb_truetype at a fixed pixel height. Glyphs are placed on whole
// pixels and blended by their coverage, so the same text always gives the
// same pixels.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win_types.h"

namespace qnhost {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A COLORREF (0x00BBGGRR) as Rgb.
Rgb RgbOf(COLORREF c);
// a + (b - a) * t, t in [0, 1].
Rgb Mix(Rgb a, Rgb b, float t);

class RgbImage {
public:
    RgbImage() = default;
    RgbImage(int width, int height, Rgb fill);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Rows top to bottom, three bytes a pixel.
    const std::vector<std::uint8_t>& Bytes() const { return rgb_; }
    Rgb At(int x, int y) const;
    // Clipped to the image; a blend of weight/255 of colour over what is there.
    void Blend(int x, int y, Rgb colour, int weight);
    void Fill(const RECT& r, Rgb colour);
    // A one-pixel outline just inside r.
    void Frame(const RECT& r, Rgb colour);

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

// Encodes the image as PNG (stb_image_write); the same image gives the same
// bytes.
std::vector<std::uint8_t> EncodePng(const RgbImage& image);

class TextFont {
public:
    // The font of the file at the pixel height (ascent to descent); null
    // with the reason when the file cannot be read or holds no TrueType font.
    static std::unique_ptr<TextFont> Load(const std::string& path, float pixelHeight, std::string* error);
    ~TextFont();

    int LineHeight() const { return ascent_ - descent_; }
    int Width(std::wstring_view text);
    // Draws text with the top of its line at (x, top), clipped to clip.
    void Draw(RgbImage& image, int x, int top, std::wstring_view text, Rgb colour, const RECT& clip);
    // Lines of text that fit width, broken at blanks (a word wider than
    // width stands on a line of its own).
    std::vector<std::wstring> Wrap(std::wstring_view text, int width);

private:
    struct Glyph {
        int width = 0, height = 0, xoff = 0, yoff = 0;
        std::vector<std::uint8_t> coverage;
    };
    TextFont() = default;
    const Glyph& GlyphOf(char32_t c);
    float Advance(char32_t c, char32_t next);

    std::vector<std::uint8_t> data_;
    struct Info;
    std::unique_ptr<Info> info_;
    float scale_ = 1;
    int ascent_ = 0, descent_ = 0;
    std::map<char32_t, Glyph> glyphs_;
};

}  // namespace qnhost
