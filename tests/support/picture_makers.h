#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zanfold::test {

// What a test photo's EXIF block records; empty or 0 fields are left out.
struct ExifFields {
    int orientation = 0;
    QString dateTimeOriginal; // "YYYY:MM:DD HH:MM:SS"
    QString subSecTimeOriginal;
    QString make;
    QString model;
    QString serial;
};

// The EXIF block ("Exif\0\0" and its TIFF structure), written by libexif.
QByteArray makeExif(const ExifFields& fields);

// How a test picture of another kind is written.
struct PictureOptions {
    int orientation = 0;   // TIFF: the orientation tag; HEIF: its rotation and mirroring; others: EXIF
    QByteArray iccProfile; // embedded when not empty
    QByteArray exif;       // an EXIF block (makeExif) embedded when not empty
};

// The picture (RGB) as PNG, TIFF (Deflate), WebP (lossy, quality 95) or HEIC (HEVC, quality 95) bytes; every
// kind holds the options given. HEIC needs libheif's HEVC encoder (heicEncoderMissing() says when it is not
// there).
QByteArray makePngFile(const QImage& picture, const PictureOptions& options = {});
QByteArray makeTiff(const QImage& picture, const PictureOptions& options = {});
QByteArray makeWebp(const QImage& picture, const PictureOptions& options = {});
QByteArray makeHeic(const QImage& picture, const PictureOptions& options = {});
QString heicEncoderMissing();

} // namespace zanfold::test
