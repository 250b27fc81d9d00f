// Build tool: renders an SVG picture into a square PNG of the given size, for
// the hicolor icon sizes that desktops look for beside the scalable icon.
//   orvo_icon_render INPUT.svg OUTPUT.png SIZE
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: orvo_icon_render INPUT.svg OUTPUT.png SIZE\n");
    return 2;
  }
  // No display is needed to draw into an image.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int size = QByteArray(argv[3]).toInt();
  QSvgRenderer svg{QString::fromLocal8Bit(argv[1])};
  if (!svg.isValid() || size <= 0 || size > 1024) {
    std::fprintf(stderr, "orvo_icon_render: cannot render %s at %s\n", argv[1], argv[3]);
    return 1;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  svg.render(&painter, QRectF(0, 0, size, size));
  painter.end();
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "orvo_icon_render: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
