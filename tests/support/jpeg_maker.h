#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zanfold::test {

class TempDir;

// How a test JPEG is written: every kind of file cameras and editors produce.
struct JpegOptions {
    enum class Color { Rgb, Gray, Cmyk, Ycck };
    int quality = 95;
    bool progressive = false;
    int lumaH = 2, lumaV = 2; // sampling of the first component: 2x2 is 4:2:0, 2x1 4:2:2, 1x1 4:4:4
    Color color = Color::Rgb;
    int restartRows = 0; // restart marker every n MCU rows
    int exifOrientation = 0;
    QByteArray exifThumbnail; // a JPEG embedded in the EXIF data as cameras do (IFD1), when not empty
    QByteArray iccProfile;    // embedded as APP2 chunks when not empty
    QByteArray exifBlock;     // a whole EXIF block (picture_makers.h) written as APP1 instead, when not empty
};

// Encodes the picture with libjpeg-turbo as the options say.
QByteArray makeJpeg(const QImage& picture, const JpegOptions& options = {});

// The picture as PNG bytes.
QByteArray makePng(const QImage& picture);

// Test pictures, RGB888.
QImage gradientImage(int width, int height);          // smooth red/green ramps, blue constant
QImage checkerImage(int width, int height, int cell); // black and white squares
QImage quadrantImage(int width, int height);          // red, green, blue, yellow quarters
QImage solidImage(int width, int height, QRgb colour);

// Writes into `folder` of `dir` an album of every shape import meets: a-cut.jpg (its data cut off: the header
// reads, the picture is damaged), b-turned.jpg (stored 900 x 600, EXIF orientation 6), c-wide.jpg (1200 x
// 700) and d-tall.jpg (500 x 800). Its path.
QString writeMixedAlbum(TempDir& dir, const QString& folder);

// Mean absolute difference per channel of two pictures of the same size (255 when the sizes differ).
double meanAbsDiff(const QImage& a, const QImage& b);
// Peak signal-to-noise ratio of two pictures of one size over their RGB values, in dB (0 when the sizes
// differ, 99 when they are equal).
double psnr(const QImage& a, const QImage& b);

} // namespace zanfold::test
