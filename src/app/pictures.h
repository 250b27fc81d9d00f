// The application's named pictures (Open48, filenew48, ark_addfile48,
// ark_delete48, ark_extract48, Orvo48, archive_lha_48x48). Each is an SVG in
// the Qt resources under :/pictures/<name>.svg, rendered sharp for the
// screen's pixel ratio and kept for the rest of the run.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace pictures {
// The picture `name` at `size` × `size` device-independent pixels.
QPixmap pixmap(const QString &name, int size, qreal dpr = 1.0);
// The picture as an icon (scales to every size a style asks for).
QIcon icon(const QString &name);
// The wide logo Orvo48 fitted into `box`, keeping its proportions.
QPixmap logo(QSize box, qreal dpr = 1.0);
// True when the resource holds a picture of that name.
bool exists(const QString &name);
}  // namespace pictures
