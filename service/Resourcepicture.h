#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class PeResourceReader;

// The skin pictures of an edition's resource library, decoded.
namespace ResourcePicture {
// The bytes of a picture, decoded as PNG and kept in the format a screen pixmap holds; null
// when they are not a PNG. Safe on any thread.
QImage DecodePng(const QByteArray& png);
// The picture of that name in an opened library, decoded so; null when the library has no
// such picture or it is not a PNG.
QImage Decode(const PeResourceReader& library, const QString& name);
} // namespace ResourcePicture
