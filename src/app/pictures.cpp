/*
 * Renders the named SVG pictures from the Qt resources into pixmaps and keeps each one for the
 * rest of the run. pixmap, icon and logo all go through render, which caches by name, box and
 * pixel ratio, so asking again for the same picture returns the stored pixmap. exists checks only
 * that the resource file is there.
 */
#include "app/pictures.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace pictures {
namespace {

QString pathOf(const QString &name) { return QStringLiteral(":/pictures/") + name + QStringLiteral(".svg"); }

// The cache key holds the name, the box in logical pixels and the ratio. For example, "Open48" at
// 16 and 2.0 gives the key Open48@16x16@2. A missing or unreadable SVG yields a transparent
// pixmap, and that is cached too.
QPixmap render(const QString &name, QSize box, qreal dpr) {
  static QHash<QString, QPixmap> cache;
  const QString key =
      name + u'@' + QString::number(box.width()) + u'x' + QString::number(box.height()) + u'@' + QString::number(dpr);
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;

  QSvgRenderer svg(pathOf(name));
  // The pixmap is box × dpr device pixels, so 16 at ratio 2 is 32 × 32. The picture is scaled to
  // fit, centred, and then marked with dpr so that it draws at 16 logical pixels.
  QPixmap pm(box * dpr);
  pm.fill(Qt::transparent);
  if (svg.isValid()) {
    QSizeF s = svg.defaultSize();
    s.scale(QSizeF(box) * dpr, Qt::KeepAspectRatio);
    const QRectF target((pm.width() - s.width()) / 2.0, (pm.height() - s.height()) / 2.0, s.width(), s.height());
    QPainter p(&pm);
    svg.render(&p, target);
  }
  pm.setDevicePixelRatio(dpr);
  cache.insert(key, pm);
  return pm;
}

}  // namespace

QPixmap pixmap(const QString &name, int size, qreal dpr) { return render(name, QSize(size, size), dpr); }

QIcon icon(const QString &name) {
  // Rendered here rather than through the SVG icon engine plug-in, which a
  // minimal installation may lack.
  QIcon ic;
  // This adds ten pixmaps: five sizes, each at ratio 1 and ratio 2.
  for (int size : {16, 24, 32, 48, 64})
    for (qreal dpr : {1.0, 2.0}) ic.addPixmap(render(name, QSize(size, size), dpr));
  return ic;
}

QPixmap logo(QSize box, qreal dpr) { return render(QStringLiteral("Orvo48"), box, dpr); }

bool exists(const QString &name) { return QFile::exists(pathOf(name)); }

}  // namespace pictures
