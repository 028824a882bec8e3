/*
 * Reads PNG and any other format Qt's image plugins recognise from bytes in memory, choosing the
 * format by content. qtHeader gives the size, EXIF and orientation without decoding pixels, and
 * qtPicture decodes the pixels in stored orientation. EXIF comes only from a PNG eXIf chunk that
 * comes before the image data. The ICC profile is handed back separately from the pixels.
 */
#include "imaging/other_codecs.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QtEndian>

namespace zanfold {

namespace {

// The EXIF block of a PNG's eXIf chunk before the picture data (where writers put it); empty when none.
QByteArray exifChunk(const QByteArray& bytes) {
    if (!bytes.startsWith("\x89PNG")) return {};
    // Chunks start after the 8-byte PNG signature. Each has a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, which is where the 12 bytes of overhead come from.
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        // The walk stops at the first IDAT, or when a chunk claims more data than is left, so a
        // corrupt length cannot carry mid or the next step past the buffer.
        if (type == "IDAT" || length > quint32(bytes.size() - at - 12)) break;
        if (type == "eXIf") return bytes.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    return {};
}

} // namespace

StoredHeader qtHeader(const QByteArray& bytes) {
    StoredHeader h;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // canRead inspects only the header, so the size comes without a decode; an unreadable file
    // gets an invalid size and the reader's error text.
    h.size = reader.canRead() ? reader.size() : QSize();
    if (!h.size.isValid()) h.error = reader.errorString();
    h.exif = readExif(exifChunk(bytes));
    h.orientation = h.exif.orientation;
    return h;
}

StoredPicture qtPicture(const QByteArray& bytes) {
    StoredPicture p;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The pixels stay in stored orientation, matching the orientation that qtHeader reports
    // separately.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        p.error = reader.errorString();
        return p;
    }
    const QColorSpace space = image.colorSpace();
    p.icc = space.isValid() ? space.iccProfile() : QByteArray();
    // Gamma and primaries without an ICC profile: Qt knows the colour space, so it converts.
    if (p.icc.isEmpty() && space.isValid() && space != QColorSpace::SRgb)
        image.convertToColorSpace(QColorSpace::SRgb);
    // The colour space is removed after its profile is taken, so the returned image carries none
    // of its own and the profile exists only in p.icc.
    image.setColorSpace(QColorSpace());
    // Pictures with alpha become ARGB32; all others become RGB888.
    p.image = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                      : image.convertToFormat(QImage::Format_RGB888);
    return p;
}

} // namespace zanfold
