/*
 * Checks how a fetched picture becomes the 128 by 128 PNG used as an icon. The resize is compared
 * with Pillow's, run as a separate Python process on the same pixels, with small tolerances for
 * rounding. The other tests pass encoded bodies to convert_icon, decode the result and look at
 * alpha values to see where the picture was placed. Pixels are four bytes each, RGBA, row by row.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sender_icons/icon_png.h"
#include "sender_icons/lanczos_resize.h"
#include "test_pictures.h"

using namespace quillery;
using namespace quillery::sender_icons;
using quillery::testing::decoded;
using quillery::testing::pattern_image;
using quillery::testing::picture_bytes;
using quillery::testing::png_bytes;

namespace {

class IconConversion : public ::testing::Test {
protected:
    void SetUp() override { quillery::testing::ensure_qt_app(); }
};

std::string read_file(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Pillow's Lanczos resize of the same PNG, read back; RGBA pictures are
// resized by Pillow over premultiplied colour too.
RgbaImage pillow_resized(const RgbaImage& source, uint32_t width, uint32_t height) {
    const auto folder = std::filesystem::temp_directory_path() / ("quillery-lanczos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is complete and closed before Python opens it.
    std::ofstream(folder / "in.png", std::ios::binary) << png_bytes(source);
    const std::string command = std::string(PYTHON_FOR_TESTS) +
                                " -c \"import sys; from PIL import Image; "
                                "Image.open(sys.argv[1]).resize((int(sys.argv[3]), int(sys.argv[4])), "
                                "Image.LANCZOS).save(sys.argv[2])\" " +
                                (folder / "in.png").string() + " " + (folder / "out.png").string() + " " +
                                std::to_string(width) + " " + std::to_string(height);
    // EXPECT is used because the ASSERT macros need a function that returns void. After a failure
    // the code goes on and still removes the folder.
    EXPECT_EQ(std::system(command.c_str()), 0) << "Pillow (python3-pil) is needed: " << command;
    auto result = decoded(read_file(folder / "out.png"));
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(result);
    return result.value_or(RgbaImage{});
}

// Mean and largest difference over the channels, colour weighted by alpha
// (the colour of a nearly transparent pixel carries no weight on screen).
std::pair<double, int> difference(const RgbaImage& a, const RgbaImage& b) {
    double total = 0;
    int largest = 0;
    // b is read with a's indexes, so both pictures must have the same size; the caller asserts
    // this first.
    for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
        // The larger alpha counts, so a pixel that is opaque in just one picture is compared in
        // full. At alpha 51 the weight is 0.2, and a colour difference of 100 counts as 20. Alpha
        // itself has weight 1.
        const double alpha = std::max(a.pixels[i + 3], b.pixels[i + 3]) / 255.0;
        for (std::size_t c = 0; c < 4; ++c) {
            const double weight = c == 3 ? 1.0 : alpha;
            const int d = int(std::lround(std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) * weight));
            total += d;
            largest = std::max(largest, d);
        }
    }
    // The mean is taken over channel values, four for each pixel, not over pixels.
    return {total / double(a.pixels.size()), largest};
}

}  // namespace

TEST_F(IconConversion, LanczosMatchesPillowWhenShrinkingAndEnlarging) {
    const struct {
        uint32_t width, height, new_width, new_height;
        bool alpha;
    } cases[] = {
        {300, 200, 128, 85, false}, {37, 23, 128, 80, false}, {256, 256, 128, 128, true},
        {16, 16, 128, 128, true},   {500, 40, 128, 10, false},
    };
    for (const auto& c : cases) {
        const RgbaImage source = pattern_image(c.width, c.height, c.alpha);
        const RgbaImage ours = lanczos3_resize(source, c.new_width, c.new_height);
        const RgbaImage reference = pillow_resized(source, c.new_width, c.new_height);
        ASSERT_EQ(ours.width, reference.width);
        ASSERT_EQ(ours.height, reference.height);
        const auto [mean, largest] = difference(ours, reference);
        EXPECT_LT(mean, 0.6) << c.width << "x" << c.height << " -> " << c.new_width << "x" << c.new_height;
        EXPECT_LE(largest, 4) << c.width << "x" << c.height << " -> " << c.new_width << "x" << c.new_height;
    }
}

TEST_F(IconConversion, FitsThePictureCentredOnATransparentSquare) {
    const auto png = convert_icon(picture_bytes(256, 128));
    ASSERT_TRUE(png);
    const auto square = decoded(png->toStdString());
    ASSERT_TRUE(square);
    ASSERT_EQ(square->width, 128u);
    ASSERT_EQ(square->height, 128u);
    // A pixel starts at (y * 128 + x) * 4, and its alpha is the fourth byte.
    auto alpha_at = [&](uint32_t x, uint32_t y) { return square->pixels[(std::size_t(y) * 128 + x) * 4 + 3]; };
    // 256 by 128 shrinks to 128 by 64, which leaves (128 - 64) / 2 = 32 clear rows above and
    // below. The picture fills rows 32 to 95, and the checks sit on both sides of each edge.
    EXPECT_EQ(alpha_at(64, 31), 0);
    EXPECT_EQ(alpha_at(64, 32), 255);
    EXPECT_EQ(alpha_at(64, 95), 255);
    EXPECT_EQ(alpha_at(64, 96), 0);

    const auto small = convert_icon(picture_bytes(16, 16));
    ASSERT_TRUE(small);
    EXPECT_EQ(decoded(small->toStdString())->pixels[3], 255);  // scaled up to fill the square
    // 16 pixels a side is accepted and 15 is not. BMP keeps the body long enough that the
    // picture's dimensions are what gets it refused.
    EXPECT_FALSE(convert_icon(picture_bytes(15, 15, "bmp")));
}

TEST_F(IconConversion, RefusesTinyBodiesAndNonPictures) {
    std::string sixty = picture_bytes(40, 40, "bmp").substr(0, 60);
    EXPECT_FALSE(convert_icon(sixty));
    EXPECT_FALSE(convert_icon(std::string(500, 'x')));
    const std::string bmp = picture_bytes(20, 20, "bmp");
    ASSERT_GT(bmp.size(), 61u);
    // The counterpart to the cut body above: a complete small BMP is accepted, so the format is
    // not the reason for the refusal.
    EXPECT_TRUE(convert_icon(bmp));
}

TEST_F(IconConversion, RecognisesSvgBodies) {
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16" viewBox="0 0 32 16">)"
                            R"(<rect width="32" height="16" fill="#2f6bff"/></svg>)";
    // A byte order mark, blanks, an XML declaration, comments and a doctype may come before the
    // svg tag. It must still appear near the start, which 600 blanks prevent, and an svg inside an
    // HTML page does not count.
    EXPECT_TRUE(looks_like_svg("\xEF\xBB\xBF  \n" + svg));
    EXPECT_TRUE(looks_like_svg("<?xml version=\"1.0\"?>\n<!-- x -->" + svg));
    EXPECT_TRUE(looks_like_svg("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\">" + svg));
    EXPECT_FALSE(looks_like_svg("<?xml version=\"1.0\"?>" + std::string(600, ' ') + svg));
    EXPECT_FALSE(looks_like_svg("<html><svg></svg></html>"));

    const auto png = convert_icon("\xEF\xBB\xBF " + svg);
    ASSERT_TRUE(png);
    const auto square = decoded(png->toStdString());
    ASSERT_TRUE(square);
    EXPECT_EQ(square->width, 128u);
    // The 32 by 16 drawing is scaled to 128 by 64 in rows 32 to 95, so row 64 is filled and row 10
    // stays transparent.
    EXPECT_EQ(square->pixels[(std::size_t(64) * 128 + 64) * 4 + 3], 255);
    EXPECT_EQ(square->pixels[(std::size_t(10) * 128 + 64) * 4 + 3], 0);
}
