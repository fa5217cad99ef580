/*
 * Checks that Qt can load the test font and draw with it without a display, by counting dark
 * pixels in an image.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

int dark_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Soft edges count only when darker than mid-grey: 100 counts, 200 does not.
            if (qGray(image.pixel(x, y)) < 128) ++count;
        }
    }
    return count;
}

TEST(QtFont, RendersTextInTheEmbeddedFamilyOffscreen) {
    // Must be set before the application object exists, because Qt picks its platform plugin
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "dependency_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    const int id = QFontDatabase::addApplicationFont(QStringLiteral(QUILLERY_TEST_FONT));
    ASSERT_GE(id, 0);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    ASSERT_TRUE(families.contains(QStringLiteral("Google Sans Flex"))) << families.join(",").toStdString();

    QFont font(QStringLiteral("Google Sans Flex"));
    font.setPixelSize(24);
    // QFont holds the requested family, QFontInfo the one actually matched, so a silent fallback
    // to another font fails here.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Google Sans Flex"));

    QImage image(320, 48, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Quillery · posta"));
    }
    EXPECT_GT(dark_pixels(image), 200);
}

}  // namespace
