/*
 * Registers the embedded font files with QFontDatabase, which needs a QGuiApplication to exist
 * first.
 */
#include "assets/program_fonts.h"

#include "assets/embedded_assets.h"

#include <QByteArray>
#include <QFontDatabase>
#include <array>
#include <cstdio>

namespace quillery {

namespace {

constexpr std::array<const char*, 6> kFontPaths{
    "fonts/GoogleSansFlex-Regular.ttf", "fonts/GoogleSansFlex-Medium.ttf", "fonts/GoogleSansFlex-SemiBold.ttf",
    "fonts/GoogleSansFlex-Bold.ttf",    "fonts/GoogleSansFlex-Italic.ttf", "fonts/GoogleSansFlex-BoldItalic.ttf"};

}  // namespace

void load_fonts() {
    for (const char* path : kFontPaths) {
        auto bytes = embedded_asset(path);
        // A file absent from the table is skipped silently; one that Qt refuses is logged.
        if (!bytes) continue;
        // Wraps the bytes without copying, which holds because they live as long as the program.
        const QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
        if (QFontDatabase::addApplicationFontFromData(data) < 0) std::fprintf(stderr, "Font: cannot load %s\n", path);
    }
}

}  // namespace quillery
