/*
 * Builds test pictures in memory and encodes them. makeJpeg drives libjpeg's compressor from the
 * JpegOptions, and can write an APP1 EXIF segment (from exifSegment or a given block) and an ICC
 * profile before the scanlines; makePng uses Qt's writer. The pattern makers fill RGB888 rows
 * directly, so pixel values are exact before encoding, and writeMixedAlbum combines them into a
 * folder of differently shaped files, one of them truncated. meanOver converts both pictures to
 * RGB888 and averages a per-channel term; meanAbsDiff and psnr use it to measure how far a decoded
 * picture is from its source.
 */
#include "support/jpeg_maker.h"

#include "support/temp_dir.h"

#include <QBuffer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <jpeglib.h>

namespace zanfold::test {

QByteArray makePng(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

namespace {

// An APP1 "Exif" payload in little-endian TIFF: IFD0 with the orientation (when above 0), and IFD1 pointing
// at the embedded thumbnail (when there is one).
QByteArray exifSegment(int orientation, const QByteArray& thumbnail) {
    // IFD0 starts right after this 8-byte header, which is why the ifd1 offset below begins with
    // 8.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    // Every value is written low byte first to match the little-endian header; put32 is two put16
    // calls, low half first.
    auto put16 = [&](int v) { tiff.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto put32 = [&](qint64 v) {
        put16(int(v & 0xFFFF));
        put16(int((v >> 16) & 0xFFFF));
    };
    // Each IFD entry takes 12 bytes: tag, type, a count of 1 and a 4-byte value. A one-count short
    // (type 3) sits in the value's first two bytes, which the low-first put32 gives.
    auto entry = [&](int tag, int type, qint64 value) {
        put16(tag);
        put16(type);
        put32(1);
        put32(value);
    };
    const int ifd0Entries = orientation > 0 ? 1 : 0;
    // IFD1 follows IFD0's header, entry count, entries and next-IFD pointer: 8 + 2 + 12 + 4 = 26
    // with an orientation, 14 without.
    const qint64 ifd1 = 8 + 2 + 12 * ifd0Entries + 4;
    put16(ifd0Entries);
    if (orientation > 0) entry(0x0112, 3, orientation);
    // This is IFD0's next-IFD pointer; 0 ends the chain when there is no thumbnail.
    put32(thumbnail.isEmpty() ? 0 : ifd1);
    if (!thumbnail.isEmpty()) {
        put16(3);
        entry(0x0103, 3, 6); // JPEG compression
        // The thumbnail's offset lies past IFD1's count, its three entries and its next pointer,
        // so 26 + 2 + 36 + 4 = 68 with an orientation; the bytes appended below land exactly
        // there.
        entry(0x0201, 4, ifd1 + 2 + 3 * 12 + 4);
        entry(0x0202, 4, thumbnail.size());
        put32(0);
        tiff.append(thumbnail);
    }
    // Offsets count from the TIFF header, so the six-byte prefix is added only after they are
    // fixed.
    return QByteArray("Exif\0\0", 6) + tiff;
}

} // namespace

QByteArray makeJpeg(const QImage& picture, const JpegOptions& o) {
    // RGB888 gives three bytes per pixel, the layout the scanline loop reads as src[3 * x].
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer as it writes. It is copied out and freed after
    // compression.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(rgb.width());
    c.image_height = static_cast<JDIMENSION>(rgb.height());
    const bool gray = o.color == JpegOptions::Color::Gray;
    const bool cmyk = o.color == JpegOptions::Color::Cmyk || o.color == JpegOptions::Color::Ycck;
    c.input_components = gray ? 1 : cmyk ? 4 : 3;
    c.in_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    // jpeg_set_defaults chooses tables and the stored colour space from in_color_space. It must
    // therefore run after that is set and before overrides such as YCCK.
    jpeg_set_defaults(&c);
    if (o.color == JpegOptions::Color::Ycck) jpeg_set_colorspace(&c, JCS_YCCK);
    // TRUE keeps quantization values within baseline limits even at low qualities.
    jpeg_set_quality(&c, o.quality, TRUE);
    // A grey image has one component, so sampling factors are set only for colour. Component 0 at
    // 2x2 gives 4:2:0, while the other components keep what jpeg_set_defaults gave.
    if (!gray) {
        c.comp_info[0].h_samp_factor = o.lumaH;
        c.comp_info[0].v_samp_factor = o.lumaV;
    }
    if (o.progressive) jpeg_simple_progression(&c);
    // A value of 0 writes no restart markers.
    c.restart_in_rows = o.restartRows;
    jpeg_start_compress(&c, TRUE);
    // Markers must be written after jpeg_start_compress and before the first scanline. A given
    // exifBlock wins over the orientation and thumbnail.
    if (o.exifOrientation > 0 || !o.exifThumbnail.isEmpty() || !o.exifBlock.isEmpty()) {
        const QByteArray exif =
            o.exifBlock.isEmpty() ? exifSegment(o.exifOrientation, o.exifThumbnail) : o.exifBlock;
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                          static_cast<unsigned>(exif.size()));
    }
    if (!o.iccProfile.isEmpty())
        jpeg_write_icc_profile(&c, reinterpret_cast<const JOCTET*>(o.iccProfile.constData()),
                               static_cast<unsigned>(o.iccProfile.size()));
    // One output row, sized for 1, 3 or 4 components per pixel, is reused for every scanline.
    std::vector<unsigned char> row(static_cast<size_t>(rgb.width()) * c.input_components);
    while (c.next_scanline < c.image_height) {
        const uchar* src = rgb.constScanLine(static_cast<int>(c.next_scanline));
        for (int x = 0; x < rgb.width(); ++x) {
            const uchar r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            if (gray) {
                // BT.601 luma weights: pure red (255, 0, 0) gives lround(76.245) = 76.
                row[x] = static_cast<unsigned char>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
            } else if (cmyk) {
                // Adobe's inverted CMYK with no black ink: the stored values are the RGB values, K is 255.
                unsigned char* p = &row[4 * static_cast<size_t>(x)];
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = 255;
            } else {
                row[3 * x] = r;
                row[3 * x + 1] = g;
                row[3 * x + 2] = b;
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    // Finishing flushes the last data into buffer and sets size, so the copy must come after it.
    jpeg_finish_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

QImage gradientImage(int width, int height) {
    QImage img(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // max(1, …) avoids dividing by zero for a one-pixel side, and the last column reaches
            // 255. For example, width 640 and x 320 give 81600 / 639 = 127.
            p[3 * x] = static_cast<uchar>(x * 255 / std::max(1, width - 1));
            p[3 * x + 1] = static_cast<uchar>(y * 255 / std::max(1, height - 1));
            p[3 * x + 2] = 128;
        }
    }
    return img;
}

QImage checkerImage(int width, int height, int cell) {
    QImage img(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // cell must be above 0. Squares alternate by the parity of column index plus row
            // index: with cell 25, (0, 0) is black and (25, 0) is white.
            const uchar v = ((x / cell + y / cell) % 2) ? 255 : 0;
            p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = v;
        }
    }
    return img;
}

QImage quadrantImage(int width, int height) {
    QImage img(width, height, QImage::Format_RGB888);
    const QRgb colours[4] = {qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220), qRgb(230, 220, 30)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, colours[(y >= height / 2) * 2 + (x >= width / 2)]);
    return img;
}

QImage solidImage(int width, int height, QRgb colour) {
    QImage img(width, height, QImage::Format_RGB888);
    img.fill(colour);
    return img;
}

QString writeMixedAlbum(TempDir& dir, const QString& folder) {
    const QByteArray whole = makeJpeg(gradientImage(640, 480));
    // Only the first half of a complete JPEG is written, so the header parses but the entropy data
    // ends early.
    dir.write(folder + QStringLiteral("/a-cut.jpg"), whole.left(whole.size() / 2));
    JpegOptions turned;
    // Orientation 6 goes into EXIF only; the stored pixels stay 900 x 600.
    turned.exifOrientation = 6;
    dir.write(folder + QStringLiteral("/b-turned.jpg"), makeJpeg(quadrantImage(900, 600), turned));
    dir.write(folder + QStringLiteral("/c-wide.jpg"), makeJpeg(gradientImage(1200, 700)));
    dir.write(folder + QStringLiteral("/d-tall.jpg"), makeJpeg(checkerImage(500, 800, 25)));
    return dir.file(folder);
}

namespace {

// The mean over every RGB value of two pictures of one size of what `term` makes of each difference; none
// when the sizes differ.
std::optional<double> meanOver(const QImage& a, const QImage& b, double (*term)(int)) {
    // A null picture has nothing to average and would make the division below zero by zero.
    if (a.size() != b.size() || a.isNull()) return std::nullopt;
    // Converting both to RGB888 makes p[i] and q[i] the same channel of the same pixel. Only width
    // * 3 bytes per row are read, which skips row padding.
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += term(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 3);
}

} // namespace

double meanAbsDiff(const QImage& a, const QImage& b) {
    // 255, the largest possible channel difference, stands for pictures that cannot be compared.
    return meanOver(a, b, [](int d) { return double(std::abs(d)); }).value_or(255);
}

double psnr(const QImage& a, const QImage& b) {
    const std::optional<double> mse = meanOver(a, b, [](int d) { return double(d) * d; });
    if (!mse) return 0;
    // An mse of 0 would make log10 infinite, so identical pictures report 99. An mse of 1 gives 10
    // * log10(65025) ≈ 48.1 dB.
    return *mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / *mse);
}

} // namespace zanfold::test
