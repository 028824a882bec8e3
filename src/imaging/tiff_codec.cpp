/*
 * Reads TIFF files from bytes in memory through libtiff's client-open interface. A Memory record
 * holds the byte array, the read position and the messages libtiff reports. Small callbacks give
 * libtiff read, seek and size over that record, and refuse writes and memory mapping. tiffHeader
 * opens the file to take its size, orientation, capture time and camera name from the tags alone.
 * tiffPicture decodes the first image through libtiff's RGBA interface in stored orientation and
 * keeps any ICC profile. When the data is damaged it still returns the picture and marks it
 * damaged. Each open gets its own Memory, so messages never cross between files.
 */
#include "imaging/other_codecs.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <tiffio.h>

namespace zanfold {

namespace {

// libtiff reads the file's bytes from memory; its messages are kept per file, never printed.
struct Memory {
    // Borrowed, not owned: the array must outlive the TIFF handle that reads through it.
    const QByteArray* bytes = nullptr;
    // The current read position. seekProc may set it past the end, and readProc then returns 0.
    toff_t at = 0;
    // Holds only the first error (see onError); later errors are dropped.
    QString error;
    // Warnings are only counted, and their text is discarded.
    int warnings = 0;
};

tmsize_t readProc(thandle_t h, void* buffer, tmsize_t size) {
    auto* m = static_cast<Memory*>(h);
    const toff_t total = static_cast<toff_t>(m->bytes->size());
    // Reading at or past the end, or asking for nothing, returns 0 bytes, which libtiff sees as
    // the end of the data.
    if (m->at >= total || size <= 0) return 0;
    // The copy is clamped to what remains: 100 bytes asked with 40 left copies 40 and moves the
    // position to the end.
    const tmsize_t n = static_cast<tmsize_t>(std::min<toff_t>(static_cast<toff_t>(size), total - m->at));
    std::memcpy(buffer, m->bytes->constData() + m->at, static_cast<size_t>(n));
    m->at += static_cast<toff_t>(n);
    return n;
}

// The file is opened read-only, and any write reports failure.
tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(h);
    // Any whence other than SEEK_CUR and SEEK_END counts from the start, as SEEK_SET does.
    const toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? toff_t(m->bytes->size()) : 0;
    m->at = base + offset;
    return m->at;
}

int closeProc(thandle_t) {
    return 0;
}

toff_t sizeProc(thandle_t h) {
    return static_cast<toff_t>(static_cast<Memory*>(h)->bytes->size());
}

// Returning 0 tells libtiff that no mapping exists, so every read goes through readProc.
int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* m = static_cast<Memory*>(user);
    char text[512];
    // vsnprintf truncates messages longer than 511 characters to fit the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    // The first error is kept with its module name, or "TIFF" when libtiff gives none.
    if (m->error.isEmpty())
        m->error = QString::fromLocal8Bit(module ? module : "TIFF") + QStringLiteral(": ") +
                   QString::fromLocal8Bit(text);
    // Returning 1 marks the message as handled, so libtiff does not also pass it to its global
    // handler.
    return 1;
}

int onWarning(TIFF*, void* user, const char*, const char*, va_list) {
    ++static_cast<Memory*>(user)->warnings;
    return 1;
}

// This deleter lets a TiffHandle close the file on every return path.
struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffClose>;

TiffHandle openTiff(Memory& memory) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &memory);
    // "r" opens read-only and "m" turns off memory mapping. The Memory record serves both as the
    // client handle and as the handlers' user data.
    TiffHandle tiff(TIFFClientOpenExt("photo", "rm", &memory, readProc, writeProc, seekProc, closeProc,
                                      sizeProc, mapProc, unmapProc, options));
    // The options are needed only for the open call and are freed as soon as it returns.
    TIFFOpenOptionsFree(options);
    return tiff;
}

QString textTag(TIFF* tiff, ttag_t tag) {
    const char* value = nullptr;
    // A missing tag or a null value gives an empty string; values are read as Latin-1 and trimmed.
    return TIFFGetField(tiff, tag, &value) == 1 && value ? QString::fromLatin1(value).trimmed() : QString();
}

// The capture time and camera: the make and model in the first directory, the rest in its EXIF directory.
ExifInfo tiffExif(TIFF* tiff) {
    ExifInfo exif;
    const QString make = textTag(tiff, TIFFTAG_MAKE), model = textTag(tiff, TIFFTAG_MODEL);
    QString serial;
    toff_t exifOffset = 0;
    if (TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset) == 1 && exifOffset > 0 &&
        TIFFReadEXIFDirectory(tiff, exifOffset)) {
        exif.taken =
            exifTime(textTag(tiff, EXIFTAG_DATETIMEORIGINAL), textTag(tiff, EXIFTAG_SUBSECTIMEORIGINAL));
        serial = textTag(tiff, EXIFTAG_BODYSERIALNUMBER);
        // Reading the EXIF directory changed the current directory. Going back to the first
        // directory lets the orientation read below see the main image's tags.
        TIFFSetDirectory(tiff, 0);
    }
    exif.camera = cameraName(make, model, serial);
    uint16_t orientation = 1;
    // An absent value or one outside 1..8 leaves exif.orientation as ExifInfo initialises it.
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) == 1 && orientation >= 1 && orientation <= 8)
        exif.orientation = orientation;
    return exif;
}

} // namespace

StoredHeader tiffHeader(const QByteArray& bytes) {
    StoredHeader h;
    Memory memory;
    memory.bytes = &bytes;
    const TiffHandle tiff = openTiff(memory);
    uint32_t width = 0, height = 0;
    // A file that libtiff cannot open, or that lacks a width or height tag, fails with libtiff's
    // first error or a general message.
    if (!tiff || TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1) {
        h.error = memory.error.isEmpty() ? QStringLiteral("not a readable TIFF file") : memory.error;
        return h;
    }
    // Dimensions above INT_MAX are clamped so that QSize always receives a non-negative int.
    h.size = QSize(static_cast<int>(std::min<uint32_t>(width, INT_MAX)),
                   static_cast<int>(std::min<uint32_t>(height, INT_MAX)));
    h.exif = tiffExif(tiff.get());
    h.orientation = h.exif.orientation;
    return h;
}

StoredPicture tiffPicture(const QByteArray& bytes) {
    StoredPicture p;
    Memory memory;
    memory.bytes = &bytes;
    const TiffHandle tiff = openTiff(memory);
    char message[1024] = {};
    TIFFRGBAImage rgba{};
    // TIFFRGBAImageOK checks whether the RGBA interface supports this photometric and sample
    // layout. Either call writes its refusal into message.
    if (!tiff || !TIFFRGBAImageOK(tiff.get(), message) ||
        !TIFFRGBAImageBegin(&rgba, tiff.get(), 0, message)) {
        p.error = message[0] ? QString::fromLocal8Bit(message) : memory.error;
        if (p.error.isEmpty()) p.error = QStringLiteral("not a readable TIFF file");
        return p;
    }
    // As stored: the orientation tag is applied later, with the user's turns.
    rgba.req_orientation = rgba.orientation;
    const int width = static_cast<int>(rgba.width), height = static_cast<int>(rgba.height);
    uint32_t count = 0;
    void* profile = nullptr;
    // The ICC tag gives a byte count and a pointer that libtiff owns, so the bytes are copied
    // while the handle is still open.
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &count, &profile) == 1 && profile && count > 0)
        p.icc = QByteArray(static_cast<const char*>(profile), static_cast<qsizetype>(count));
    const bool alpha = rgba.alpha != 0;
    // libtiff hands transparency over premultiplied; an opaque picture goes straight to RGB.
    QImage picture(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB888);
    // A failed allocation, such as for a huge size, leaves the QImage null.
    if (picture.isNull()) {
        TIFFRGBAImageEnd(&rgba);
        p.error = QStringLiteral("not enough memory for %1 x %2").arg(width).arg(height);
        return p;
    }
    // Rows that a damaged file does not give stay grey.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF808080u);
    // A result of 1 means every row was read. Otherwise the picture is still kept, with its unread
    // rows grey.
    const bool whole = TIFFRGBAImageGet(&rgba, pixels.data(), rgba.width, rgba.height) == 1;
    // The RGBA state is released before the copy, since the pixels are already in `pixels`.
    TIFFRGBAImageEnd(&rgba);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        if (alpha) {
            // qRgba packs libtiff's premultiplied components unchanged into the premultiplied
            // format.
            auto* dst = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x)
                dst[x] = qRgba(int(TIFFGetR(src[x])), int(TIFFGetG(src[x])), int(TIFFGetB(src[x])),
                               int(TIFFGetA(src[x])));
        } else {
            uchar* dst = picture.scanLine(y);
            for (int x = 0; x < width; ++x) {
                dst[3 * x] = static_cast<uchar>(TIFFGetR(src[x]));
                dst[3 * x + 1] = static_cast<uchar>(TIFFGetG(src[x]));
                dst[3 * x + 2] = static_cast<uchar>(TIFFGetB(src[x]));
            }
        }
    }
    // Any libtiff error counts as damage, even when every row came back.
    p.damaged = !whole || !memory.error.isEmpty();
    // Converting from premultiplied undoes the multiplication, so callers receive plain ARGB32, as
    // from the Qt decoder.
    p.image = alpha ? picture.convertToFormat(QImage::Format_ARGB32) : picture;
    return p;
}

} // namespace zanfold
