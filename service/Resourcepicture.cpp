#include "service/Resourcepicture.h"

#include "platform/PeResourceReader.h"

#include <QBuffer>
#include <QImageReader>

QImage ResourcePicture::Decode(const PeResourceReader& library, const QString& name)
{
    QByteArray png;
    return library.FindRcData(name, &png) ? DecodePng(png) : QImage();
}

QImage ResourcePicture::DecodePng(const QByteArray& png)
{
    // Read as PNG and nothing else: left to guess, the reader would first load every image
    // plugin (and the SVG module) to ask each whether it knows the bytes, at the first
    // picture of the run, before the first window.
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    // Kept in the format a pixmap of the screen holds, so that a control's pixmap is a copy of
    // it rather than a conversion, made again at every request of a kept picture.
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}
