// Build-time tool: renders the brand mark to the application icon PNG.
// Usage: render_app_icon <mark.svg> <output.png> <size>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_app_icon <svg> <png> <size>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int size = QByteArray(argv[3]).toInt();
    if (!renderer.isValid() || size <= 0) return 1;
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    return icon.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
