/*
 * Renders SVG documents built as strings and checks the output size, the limits that refuse a
 * document, and what happens to the pictures it refers to. Two entry points are used:
 * rasterize_svg with a target size, and svg_to_rgba, which also takes the caller's PixelBudget and
 * charges both the canvas and embedded pictures to it. A refused document gives no image at all,
 * while a picture that may not be loaded is only left out of an otherwise finished image.
 */
#include "images/svg_rasterizing.h"

#include "qt_app.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <string>

using namespace quillery;

namespace {

std::string svg(int width, int height, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\">" + body + "</svg>";
}

// Callers put the result behind a data: prefix of their own choice, so the declared type need not
// be PNG.
std::string png_base64(int side, QColor colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes.toBase64().toStdString();
}

bool any_opaque_pixel(const RgbaImage& image) {
    // Pixels are four bytes in RGBA order, so the alpha values sit at 3, 7, 11 and so on.
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0) return true;
    }
    return false;
}

// "use" chains: each level's group uses the previous one `fan_out` times.
std::string reference_chain(int levels, int fan_out) {
    // Level 0 is a single rect and the document's last "use" draws the highest level. The text
    // stays short while the drawing grows: 9 levels with a fan-out of 4 hold 36 "use" elements in
    // the groups but expand to 4^9 = 262,144 rects.
    std::string defs = "<defs><rect id=\"l0\" width=\"1\" height=\"1\"/>";
    for (int level = 1; level <= levels; ++level) {
        defs += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < fan_out; ++i) defs += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        defs += "</g>";
    }
    return svg(10, 10, defs + "</defs><use href=\"#l" + std::to_string(levels) + "\"/>");
}

class SvgRasterizing : public WithQtApp {};

}  // namespace

TEST_F(SvgRasterizing, SizesFollowTheTargetWithoutEnlarging) {
    const std::string body = "<rect width=\"100%\" height=\"100%\" fill=\"#00f\"/>";
    struct Case { int width, height; uint32_t target, out_width, out_height; };
    // The target bounds the longer side and the ratio is kept: 8000 x 4000 at 2048 becomes 2048 x
    // 1024. A target of 0 still gives one pixel, and a target above the document's own size
    // changes nothing.
    for (const Case& c : {Case{100, 50, 2048, 100, 50}, Case{8000, 4000, 2048, 2048, 1024},
                          Case{24, 24, 0, 1, 1}, Case{24, 24, 9999, 24, 24}}) {
        const auto image = rasterize_svg(svg(c.width, c.height, body), c.target);
        ASSERT_TRUE(image) << c.width << "x" << c.height;
        EXPECT_EQ(image->width, c.out_width);
        EXPECT_EQ(image->height, c.out_height);
        EXPECT_EQ(image->pixels.size(), size_t(c.out_width) * c.out_height * 4);
    }
    PixelBudget budget;
    const auto blue = svg_to_rgba(svg(10, 10, body), 2048, budget);
    ASSERT_TRUE(blue);
    EXPECT_EQ(std::vector<uint8_t>(blue->pixels.begin(), blue->pixels.begin() + 4),
              (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(budget.remaining(), kFreshPixelBudget - 100);
}

TEST_F(SvgRasterizing, RefusesOversizedAndDeclaredDocuments) {
    // The comment's content alone fills the byte limit, so the markup around it takes the document
    // over.
    std::string padded = svg(10, 10, "<!--" + std::string(kMaxSvgBytes, 'x') + "-->");
    EXPECT_FALSE(rasterize_svg(padded, 64));
    EXPECT_FALSE(rasterize_svg("<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaa\">]>" +
                                   svg(10, 10, "<text>&a;</text>"),
                               64));
    // The rect tag is never closed, so this is not well-formed XML.
    EXPECT_FALSE(rasterize_svg(svg(10, 10, "<rect width=\"5\" height=\"5\"") , 64));
    // The bytes FF FE cannot occur in valid UTF-8.
    EXPECT_FALSE(rasterize_svg("\xff\xfe<svg/>", 64));

    std::string rects;
    for (int i = 0; i < kMaxSvgNodes; ++i) rects += "<g/>";
    EXPECT_FALSE(rasterize_svg(svg(10, 10, rects), 64));  // the root makes 10,001
    // Cuts one four-character "<g/>", which puts the document exactly on the node limit, root
    // included.
    rects.resize(rects.size() - 4);
    EXPECT_TRUE(rasterize_svg(svg(10, 10, rects), 64));
}

TEST_F(SvgRasterizing, BoundsReferenceDepthAndFanOut) {
    // With a fan-out of 1 only the depth counts: 12 levels pass and 40 do not.
    EXPECT_TRUE(rasterize_svg(reference_chain(12, 1), 16));
    EXPECT_FALSE(rasterize_svg(reference_chain(40, 1), 16));
    EXPECT_FALSE(rasterize_svg(reference_chain(9, 4), 16));  // 4^9 uses
}

TEST_F(SvgRasterizing, RefusesHugeFilters) {
    std::string primitives;
    for (int i = 0; i < 50; ++i) primitives += "<feGaussianBlur stdDeviation=\"5\"/>";
    const std::string filtered = "<defs><filter id=\"f\">" + primitives +
                                 "</filter></defs><g filter=\"url(#f)\"><rect width=\"2000\" height=\"2000\"/></g>";
    EXPECT_FALSE(rasterize_svg(svg(2000, 2000, filtered), 2048));
    // The same document passes at 64 pixels, so the filter cost is judged at the output size and
    // not by the number of primitives alone.
    EXPECT_TRUE(rasterize_svg(svg(2000, 2000, filtered), 64));
    // A group with opacity and no filter must not fall under the filter limit.
    EXPECT_TRUE(rasterize_svg(svg(500, 500, "<g opacity=\"0.5\"><rect width=\"500\" height=\"500\"/></g>"), 2048));
}

TEST_F(SvgRasterizing, LoadsNothingFromOutside) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath("green.png");
    QImage green(4, 4, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(picture));
    const std::string url = QUrl::fromLocalFile(picture).toString().toStdString();
    // Tried as a file URL and as a plain path, each through both xlink:href and href. The file
    // exists and is readable, so an empty result can't come from a missing picture.
    for (const std::string& href : {url, picture.toStdString()}) {
        const auto image = rasterize_svg(
            svg(8, 8, "<image width=\"8\" height=\"8\" xlink:href=\"" + href + "\"/><image width=\"8\" height=\"8\" href=\"" +
                          href + "\"/>"),
            8);
        ASSERT_TRUE(image) << href;
        EXPECT_FALSE(any_opaque_pixel(*image)) << href;
    }
}

TEST_F(SvgRasterizing, DecodesEmbeddedImagesUnderTheSameBudget) {
    const auto embedding = [](int side) {
        // Declared as JPEG but holding PNG bytes; the picture must still be drawn.
        return svg(4, 4, "<image width=\"4\" height=\"4\" href=\"data:image/jpeg;base64," +
                             png_base64(side, Qt::green) + "\"/>");
    };
    const std::string embedded = embedding(4);
    PixelBudget budget;
    const auto image = svg_to_rgba(embedded, 64, budget);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::vector<uint8_t>(image->pixels.begin(), image->pixels.begin() + 4),
              (std::vector<uint8_t>{0, 255, 0, 255}));
    // 16 pixels for the 4 x 4 canvas and 16 for the 4 x 4 picture.
    EXPECT_EQ(budget.remaining(), kFreshPixelBudget - 16 - 16);

    // The 8 x 8 picture no longer fits the budget; the 4 x 4 canvas does.
    PixelBudget nearly_spent(20);
    const auto without = svg_to_rgba(embedding(8), 64, nearly_spent);
    ASSERT_TRUE(without);
    EXPECT_FALSE(any_opaque_pixel(*without));
}

TEST(StraightAlpha, UnpremultipliesHalfTransparentPixels) {
    // One pixel for each case: 64 * 255 / 128 = 127.5 rounds to 128, full alpha leaves the colour
    // alone, zero alpha clears it, and 200 * 255 / 100 = 510 is capped at 255.
    std::vector<uint8_t> pixels{64, 0, 0, 128, 10, 20, 30, 255, 5, 5, 5, 0, 200, 0, 0, 100};
    unpremultiply_rgba(pixels);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{128, 0, 0, 128, 10, 20, 30, 255, 0, 0, 0, 0, 255, 0, 0, 100}));
}
