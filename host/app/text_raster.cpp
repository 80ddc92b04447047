// The raster and the TrueType text of headless pictures (see text_raster.h).
#include "text_raster.h"

#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace qnhost {

// Wraps the stb_truetype state so that the header needs only a forward declaration and users of
// TextFont do not include the library.
struct TextFont::Info {
    stbtt_fontinfo font{};
};

// The lowest byte is red: 0x00FF8000 gives r 0, g 128, b 255.
Rgb RgbOf(COLORREF c) {
    return Rgb{(std::uint8_t)(c & 0xFF), (std::uint8_t)((c >> 8) & 0xFF), (std::uint8_t)((c >> 16) & 0xFF)};
}

Rgb Mix(Rgb a, Rgb b, float t) {
    // A t outside the range is clamped, so a channel cannot leave the span between its two ends
    // and wrap in the byte. From 10 to 20 at t 0.25 the value 12.5 rounds to 13.
    auto ch = [t](int x, int y) { return (std::uint8_t)std::lround(x + (y - x) * std::clamp(t, 0.0f, 1.0f)); };
    return Rgb{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// Sizes below 1 become 1, and the buffer is sized from the clamped members. This relies on width_
// and height_ being declared before rgb_, since members are initialised in declaration order.
RgbImage::RgbImage(int width, int height, Rgb fill)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), rgb_((size_t)width_ * (size_t)height_ * 3) {
    Fill(RECT{0, 0, width_, height_}, fill);
}

Rgb RgbImage::At(int x, int y) const {
    // Reading outside the image answers black instead of failing.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb{};
    const size_t i = ((size_t)y * (size_t)width_ + (size_t)x) * 3;
    return Rgb{rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

void RgbImage::Blend(int x, int y, Rgb c, int weight) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || weight <= 0) return;
    std::uint8_t* p = &rgb_[((size_t)y * (size_t)width_ + (size_t)x) * 3];
    // Full coverage copies the colour, and zero or less has already returned, so the formula below
    // sees weights 1 to 254 only.
    if (weight >= 255) {
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
        return;
    }
    // Integer blending: exact and the same on every machine.
    auto ch = [weight](int under, int over) { return (std::uint8_t)((under * (255 - weight) + over * weight + 127) / 255); };
    // Adding 127 before the division rounds to the nearest value: 100 under 200 at weight 64 gives
    // (19100 + 12800 + 127) / 255 = 125.
    p[0] = ch(p[0], c.r), p[1] = ch(p[1], c.g), p[2] = ch(p[2], c.b);
}

void RgbImage::Fill(const RECT& r, Rgb c) {
    // Right and bottom are exclusive. A rectangle that is inverted or wholly outside the image
    // leaves an empty range, so nothing is drawn.
    const int x0 = std::max<int>(r.left, 0), x1 = std::min<int>(r.right, width_);
    const int y0 = std::max<int>(r.top, 0), y1 = std::min<int>(r.bottom, height_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            std::uint8_t* p = &rgb_[((size_t)y * (size_t)width_ + (size_t)x) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
}

void RgbImage::Frame(const RECT& r, Rgb c) {
    // An empty rectangle must stop here, because the edge strips below are one pixel wide whatever
    // its size and would still be painted.
    if (r.right <= r.left || r.bottom <= r.top) return;
    Fill(RECT{r.left, r.top, r.right, r.top + 1}, c);
    Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, c);
    Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    std::vector<std::uint8_t> out;
    // The encoder may hand over its output in any number of pieces, so each is appended. The
    // lambda captures nothing, as it must convert to a plain function pointer; the vector travels
    // through context.
    auto append = [](void* context, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        v->insert(v->end(), bytes, bytes + size);
    };
    // The stride is exactly three bytes a pixel, since rows are stored without padding. A failed
    // encoding answers an empty vector.
    if (!stbi_write_png_to_func(append, &out, image.Width(), image.Height(), 3, image.Bytes().data(),
                                image.Width() * 3))
        out.clear();
    return out;
}

std::unique_ptr<TextFont> TextFont::Load(const std::string& path, float pixelHeight, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "the font file " + path + " " + why;
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::unique_ptr<TextFont> f(new TextFont());
    f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("cannot be read");
    // The tables stb_truetype reads first must lie inside the file.
    if (f->data_.size() < 12 || stbtt_GetFontOffsetForIndex(f->data_.data(), 0) != 0) return fail("is not a TrueType font");
    f->info_ = std::make_unique<Info>();
    // The font info keeps a pointer into data_ and does not copy it, so data_ must not be changed
    // or reallocated while the font lives.
    if (!stbtt_InitFont(&f->info_->font, f->data_.data(), 0)) return fail("is not a TrueType font");
    f->scale_ = stbtt_ScaleForPixelHeight(&f->info_->font, std::max(pixelHeight, 1.0f));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info_->font, &ascent, &descent, &gap);
    f->ascent_ = (int)std::lround(ascent * f->scale_);
    // Descent is negative below the baseline, which is why LineHeight subtracts it: at scale 0.01
    // an ascent of 1234 and a descent of -380 become 12 and -4, a line of 16 pixels.
    f->descent_ = (int)std::lround(descent * f->scale_);
    return f;
}

// Defined here because destroying the unique_ptr needs the complete Info, which the header only
// declares.
TextFont::~TextFont() = default;

// Rasterises a character on first use and keeps it. The reference stays valid as more glyphs are
// added, because a map does not move its entries.
const TextFont::Glyph& TextFont::GlyphOf(char32_t c) {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    unsigned char* bmp =
        stbtt_GetCodepointBitmap(&info_->font, scale_, scale_, (int)c, &g.width, &g.height, &g.xoff, &g.yoff);
    if (bmp) {
        g.coverage.assign(bmp, bmp + (size_t)g.width * (size_t)g.height);
        stbtt_FreeBitmap(bmp, nullptr);
    } else {
        // A character without a bitmap, such as a blank, is cached with size zero: Draw paints
        // nothing for it but still moves the pen.
        g.width = g.height = 0;
    }
    return glyphs_.emplace(c, std::move(g)).first->second;
}

// Advance and kerning come in font units and are scaled together. A next of 0 marks the end of the
// text and adds no kerning.
float TextFont::Advance(char32_t c, char32_t next) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info_->font, (int)c, &advance, &bearing);
    const int kern = next ? stbtt_GetCodepointKernAdvance(&info_->font, (int)c, (int)next) : 0;
    return (float)(advance + kern) * scale_;
}

int TextFont::Width(std::wstring_view text) {
    float pen = 0;
    for (size_t i = 0; i < text.size(); ++i) pen += Advance(text[i], i + 1 < text.size() ? text[i + 1] : 0);
    // Rounded up, so that a fractional last advance still counts as a whole pixel.
    return (int)std::ceil(pen);
}

void TextFont::Draw(RgbImage& image, int x, int top, std::wstring_view text, Rgb colour, const RECT& clip) {
    const int baseline = top + ascent_;
    float pen = (float)x;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = GlyphOf(text[i]);
        // Only the glyph's position is rounded, not the pen, so errors do not add up: advances of
        // 7.4 put glyphs at 0, 7 and 15. The offset yoff counts down from the baseline, so it is
        // negative for glyphs that rise above it.
        const int gx = (int)std::lround(pen) + g.xoff, gy = baseline + g.yoff;
        for (int row = 0; row < g.height; ++row) {
            const int py = gy + row;
            if (py < clip.top || py >= clip.bottom) continue;
            for (int col = 0; col < g.width; ++col) {
                const int px = gx + col;
                if (px < clip.left || px >= clip.right) continue;
                image.Blend(px, py, colour, g.coverage[(size_t)row * (size_t)g.width + (size_t)col]);
            }
        }
        pen += Advance(text[i], i + 1 < text.size() ? text[i + 1] : 0);
    }
}

std::vector<std::wstring> TextFont::Wrap(std::wstring_view text, int width) {
    std::vector<std::wstring> lines;
    std::wstring line;
    size_t i = 0;
    while (i < text.size()) {
        // A line break closes the line even when it is empty, so a blank line between paragraphs
        // is kept; one at the very end of the text adds no further line.
        if (text[i] == L'\n') {
            lines.push_back(line);
            line.clear();
            ++i;
            continue;
        }
        if (text[i] == L' ' && line.empty()) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != L' ' && text[end] != L'\n') ++end;
        const std::wstring word(text.substr(i, end - i));
        const std::wstring joined = line.empty() ? word : line + L' ' + word;
        // The joined line is measured as a whole, so the blank and the kerning count. With an
        // empty line the test is skipped, which lets a word that is too wide through instead of
        // looping on it.
        if (!line.empty() && Width(joined) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        // A run of blanks is skipped here and comes back as the single blank put in by joined.
        i = end;
        while (i < text.size() && text[i] == L' ') ++i;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace qnhost
