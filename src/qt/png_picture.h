// PNG pictures read with libpng itself. Qt's image reader asks every image
// plugin (JPEG, GIF, ICO, ...) whether it reads a file before its own PNG
// reader may, loading each of them into the process; the pictures the
// window shows as it starts are all PNG, and need none of them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace tav::qt {

// The PNG picture in `bytes`, as ARGB32 (RGB32 when it has no alpha), at
// a device pixel ratio of 1, with the pixels Qt's reader gives; null when
// the bytes are not a PNG picture libpng can read, memory runs out, or the
// picture asks for a colour conversion (gAMA, cHRM, iCCP), which libpng
// would make and Qt's reader does not.
QImage DecodePng(const QByteArray& bytes);

// The PNG picture at `path` (a resource, the program's own or Qt's), by
// DecodePng, else by Qt's reader. Null when neither can read it.
QPixmap LoadPng(const QString& path);

}  // namespace tav::qt
