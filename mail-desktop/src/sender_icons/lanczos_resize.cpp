/*
 * Resamples a picture in two passes, along the rows and then down the columns, each driven by tap
 * lists that filter_taps works out once per axis. Pixels go from bytes to premultiplied doubles,
 * through both passes, and back to bytes in straight_alpha. A plane carries no size of its own, so
 * the width and height passed beside it must match its contents.
 */
#include "sender_icons/lanczos_resize.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quillery::sender_icons {
namespace {

constexpr double kRadius = 3.0;

// The limit at 0 is 1; without the early return the division would be 0 / 0 and give NaN.
double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos3(double x) { return (x > -kRadius && x < kRadius) ? sinc(x) * sinc(x / kRadius) : 0.0; }

// The source pixels and normalised weights that make one output pixel.
struct Taps {
    uint32_t first = 0;
    std::vector<double> weights;
};

// Each output pixel's centre is mapped back into the source; when shrinking
// the filter widens by the scale so every source pixel contributes.
std::vector<Taps> filter_taps(uint32_t source_size, uint32_t target_size) {
    // Source pixels per output pixel: 2 when 256 shrink to 128, 0.5 when 64 grow to 128. The
    // filter keeps its plain radius of 3 when enlarging, as its scale never falls below 1.
    const double scale = double(source_size) / double(target_size);
    const double filter_scale = std::max(scale, 1.0);
    const double support = kRadius * filter_scale;
    std::vector<Taps> taps(target_size);
    for (uint32_t out = 0; out < target_size; ++out) {
        const double centre = (out + 0.5) * scale;
        // The range is first up to but not including last, cut at the picture's edges. Going from
        // 256 to 128, output 0 has centre 1 and support 6, so floor(-4.5) = -5 becomes 0 and last
        // is floor(7.5) = 7: source pixels 0 to 6.
        const auto first = uint32_t(std::max(0.0, std::floor(centre - support + 0.5)));
        const auto last = uint32_t(std::min(double(source_size), std::floor(centre + support + 0.5)));
        Taps& tap = taps[out];
        tap.first = first;
        double total = 0.0;
        for (uint32_t in = first; in < last; ++in) {
            const double weight = lanczos3((in - centre + 0.5) / filter_scale);
            tap.weights.push_back(weight);
            total += weight;
        }
        // Dividing by the total makes the weights add up to 1, so flat colour stays flat even
        // where the edge has cut taps off.
        if (total != 0.0) {
            for (double& weight : tap.weights) weight /= total;
        }
    }
    return taps;
}

uint8_t to_byte(double value) { return uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

// Channels are premultiplied floats, four per pixel.
using Plane = std::vector<double>;

// Colour is scaled by alpha while alpha itself stays in 0..255: red 200 at alpha 128 becomes about
// 100.4.
Plane premultiplied(const RgbaImage& image) {
    Plane plane(image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const double alpha = image.pixels[i + 3] / 255.0;
        for (std::size_t c = 0; c < 3; ++c) plane[i + c] = image.pixels[i + c] * alpha;
        plane[i + 3] = image.pixels[i + 3];
    }
    return plane;
}

Plane resize_rows(const Plane& source, uint32_t width, uint32_t height, uint32_t new_width) {
    const auto taps = filter_taps(width, new_width);
    Plane out(std::size_t(new_width) * height * 4, 0.0);
    for (uint32_t y = 0; y < height; ++y) {
        const double* row = &source[std::size_t(y) * width * 4];
        double* target = &out[std::size_t(y) * new_width * 4];
        for (uint32_t x = 0; x < new_width; ++x) {
            const Taps& tap = taps[x];
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const double* pixel = row + std::size_t(tap.first + k) * 4;
                for (std::size_t c = 0; c < 4; ++c) target[x * 4 + c] += pixel[c] * tap.weights[k];
            }
        }
    }
    return out;
}

// Works on whole rows at a time: each output row is the weighted sum of the source rows its taps
// name, so the width stays as it was.
Plane resize_columns(const Plane& source, uint32_t width, uint32_t height, uint32_t new_height) {
    const auto taps = filter_taps(height, new_height);
    Plane out(std::size_t(width) * new_height * 4, 0.0);
    for (uint32_t y = 0; y < new_height; ++y) {
        const Taps& tap = taps[y];
        double* target = &out[std::size_t(y) * width * 4];
        for (std::size_t k = 0; k < tap.weights.size(); ++k) {
            const double* row = &source[std::size_t(tap.first + k) * width * 4];
            const double weight = tap.weights[k];
            for (std::size_t i = 0; i < std::size_t(width) * 4; ++i) target[i] += row[i] * weight;
        }
    }
    return out;
}


// Undoes premultiplied() with the rounded alpha: a plane value of 100 at alpha 128 is multiplied
// by about 1.99 and stored as 199. to_byte holds colour that ringing has pushed above its alpha at
// 255.
RgbaImage straight_alpha(const Plane& plane, uint32_t width, uint32_t height) {
    RgbaImage image{width, height, std::vector<uint8_t>(plane.size())};
    for (std::size_t i = 0; i < plane.size(); i += 4) {
        const uint8_t alpha = to_byte(plane[i + 3]);
        image.pixels[i + 3] = alpha;
        // Avoids dividing by zero; the colour bytes stay 0 from the vector's construction.
        if (alpha == 0) continue;
        const double factor = 255.0 / alpha;
        for (std::size_t c = 0; c < 3; ++c) image.pixels[i + c] = to_byte(plane[i + c] * factor);
    }
    return image;
}

}  // namespace

RgbaImage lanczos3_resize(const RgbaImage& source, uint32_t width, uint32_t height) {
    Plane rows = resize_rows(premultiplied(source), source.width, source.height, width);
    // The ringing of the first pass is cut to the byte range before the
    // second, as an 8-bit intermediate picture would hold it.
    for (double& value : rows) value = to_byte(value);
    // The plane already has the new width but still the source's height.
    const Plane both = resize_columns(rows, width, source.height, height);
    return straight_alpha(both, width, height);
}

}  // namespace quillery::sender_icons
