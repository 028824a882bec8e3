#pragma once

#include "imaging/exif_info.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace zanfold {

// The kinds of picture an album may hold, told apart by their first bytes; Other is anything else Qt reads.
enum class PictureKind { None, Jpeg, Png, Tiff, Webp, Heif, Other };

// The kind the file's first bytes (at least 16 of them) show; None for anything else.
PictureKind pictureKindOf(const QByteArray& head);

// A picture of another kind than JPEG, as its header describes it, without decoding its pixels.
struct StoredHeader {
    QSize size;          // as the decoder below hands it over
    int orientation = 1; // the turn that makes it upright (EXIF values 1..8); HEIF pictures come upright
    ExifInfo exif; // capture time, camera and the EXIF orientation (already in `orientation` where it counts)
    QString error; // not empty: the file cannot be read as this kind
};

// The whole picture of another kind, decoded as stored.
struct StoredPicture {
    QImage image;         // RGB888, or ARGB32 when it has transparency
    QByteArray icc;       // the embedded colour profile, empty when none
    bool damaged = false; // the data ended early or is corrupt: the rows it did not give are grey
    QString error;        // not empty: nothing could be decoded
};

// Pictures beyond this many pixels are refused before anything is allocated: these kinds decode whole.
inline constexpr qint64 kMaxStoredPixels = qint64(1) << 28;

StoredHeader readStoredHeader(PictureKind kind, const QByteArray& bytes);
StoredPicture decodeStoredPicture(PictureKind kind, const QByteArray& bytes);

// One file per library, each with the same two functions.
// PNG, and whatever else Qt reads (a BMP or GIF under a photo's name), through Qt.
StoredHeader qtHeader(const QByteArray& bytes);
StoredPicture qtPicture(const QByteArray& bytes);
StoredHeader tiffHeader(const QByteArray& bytes);
StoredPicture tiffPicture(const QByteArray& bytes);
StoredHeader webpHeader(const QByteArray& bytes);
StoredPicture webpPicture(const QByteArray& bytes);
StoredHeader heifHeader(const QByteArray& bytes);
StoredPicture heifPicture(const QByteArray& bytes);

// Checks a size a header claims: empty when it can be decoded, else why not.
QString storedSizeError(QSize size);

} // namespace zanfold
