/*
 * Decodes small pictures made in memory and checks their pixels, the format that is recognised and
 * what each decode costs. The pictures are painted with Qt, encoded to bytes and passed to the
 * decoders along with a PixelBudget, which is charged one unit per pixel of the picture. The
 * budget's remaining count then shows whether an input was refused before or after its size was
 * charged. The last test uses a budget alone, from several threads.
 */
#include "images/image_decoding.h"

#include "qt_app.h"

#include <QBuffer>
#include <QImage>

#include <thread>

using namespace quillery;

namespace {

std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes.toStdString();
}

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class RasterDecoding : public WithQtApp {};

}  // namespace

TEST_F(RasterDecoding, DecodesCommonFormatsToStraightRgba) {
    for (const char* format : {"png", "jpg", "webp", "bmp", "tiff"}) {
        PixelBudget budget;
        const auto image = decode_raster_image(encoded(filled(30, 20, QColor(0, 0, 255)), format), budget);
        ASSERT_TRUE(image) << format;
        EXPECT_EQ(image->width, 30u);
        EXPECT_EQ(image->height, 20u);
        ASSERT_EQ(image->pixels.size(), 30u * 20 * 4);
        // Bounds instead of exact values, because JPEG is lossy. Byte 0 is red and byte 2 is blue,
        // so a decoder that left the pixels in BGRA order would fail here.
        EXPECT_LT(image->pixels[0], 10) << format;
        EXPECT_GT(image->pixels[2], 245) << format;
        EXPECT_EQ(image->pixels[3], 255) << format;
        EXPECT_EQ(budget.remaining(), kFreshPixelBudget - 600) << format;
    }
    PixelBudget budget;
    const auto half = decode_raster_image(encoded(filled(1, 1, QColor(200, 0, 0, 128)), "png"), budget);
    ASSERT_TRUE(half);
    // Premultiplied pixels would hold about 200 * 128 / 255 = 100 in the red byte.
    EXPECT_EQ(half->pixels, (std::vector<uint8_t>{200, 0, 0, 128}));
}

TEST_F(RasterDecoding, ContentDecidesTheFormat) {
    PixelBudget budget;
    const auto image = decode_image(ImageKind::Jpeg, encoded(filled(100, 100, Qt::red), "png"), budget);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, ImageKind::Png);
    EXPECT_TRUE(image->bytes.startsWith("\x89PNG"));
    EXPECT_NE(image->id, 0u);
    PixelBudget other;
    // The id is the same although the declared kind and the budget differ.
    EXPECT_EQ(decode_image(ImageKind::Png, encoded(filled(100, 100, Qt::red), "png"), other)->id, image->id);
}

TEST_F(RasterDecoding, RejectsOversizedCorruptAndUnknownInput) {
    PixelBudget budget;
    EXPECT_FALSE(decode_raster_image(encoded(filled(4097, 1, Qt::red), "png"), budget));
    EXPECT_FALSE(decode_raster_image(encoded(filled(1, 4097, Qt::red), "png"), budget));
    // One pixel too many on either side is refused before anything is charged.
    EXPECT_EQ(budget.remaining(), kFreshPixelBudget);

    std::string too_big = encoded(filled(2, 2, Qt::red), "png");
    too_big.resize(kMaxImageBytes + 1, '\0');
    EXPECT_FALSE(decode_raster_image(too_big, budget));
    EXPECT_FALSE(decode_image(ImageKind::Png, too_big, budget));

    EXPECT_FALSE(decode_raster_image("not an image at all", budget));
    EXPECT_FALSE(decode_raster_image("", budget));
    const std::string png = encoded(filled(64, 64, Qt::green), "png");
    EXPECT_FALSE(decode_raster_image(png.substr(0, png.size() / 2), budget));
    // The header was read, so a failed decode keeps its charge.
    EXPECT_EQ(budget.remaining(), kFreshPixelBudget - 64 * 64);
}

TEST_F(RasterDecoding, OneBudgetCoversTheWholeDocument) {
    PixelBudget budget;
    const std::string largest = encoded(filled(4096, 4096, Qt::white), "png");
    ASSERT_TRUE(decode_raster_image(largest, budget));
    // 4096 * 4096 pixels use up a fresh budget exactly, so even a single pixel is refused
    // afterwards.
    EXPECT_EQ(budget.remaining(), 0u);
    EXPECT_FALSE(decode_raster_image(encoded(filled(1, 1, Qt::white), "png"), budget));
}

TEST(PixelBudget, ConcurrentChargesNeverOverdraw) {
    PixelBudget budget(5000);
    std::atomic<int> granted = 0;
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) granted += budget.charge(1) ? 1 : 0;
        });
    }
    // Destroying the jthreads joins them, so the 8,000 attempts are over before the counts are
    // read.
    threads.clear();
    EXPECT_EQ(granted, 5000);
    EXPECT_EQ(budget.remaining(), 0u);
    EXPECT_FALSE(budget.charge(1));
}
