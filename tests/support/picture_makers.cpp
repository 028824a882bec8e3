/*
 * Writes test pictures as PNG, TIFF, WebP and HEIC, each carrying the orientation, ICC profile and
 * EXIF from PictureOptions where given. makeExif builds an EXIF block through libexif. The PNG,
 * WebP and HEIC writers strip its six-byte prefix with bareExif, because those containers keep the
 * bare TIFF structure; when only an orientation is given, PNG and WebP build a block holding just
 * that. PNG gets its eXIf chunk spliced in by hand with crc32 and bigEndian32. TIFF goes through a
 * temporary file because libtiff is given a path, WebP is assembled by the mux library, and HEIC
 * streams out through the writeBytes callback.
 */
#include "support/picture_makers.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace zanfold::test {

namespace {

void addAscii(ExifData* data, ExifIfd ifd, ExifTag tag, const QString& text) {
    // Empty text adds no entry, so unset fields stay out of the block.
    if (text.isEmpty()) return;
    const QByteArray bytes = text.toLatin1();
    ExifMem* mem = exif_mem_new_default();
    ExifEntry* e = exif_entry_new_mem(mem);
    // The data comes from the entry's own allocator and holds the Latin-1 bytes plus a terminating
    // zero. "ABC" gives size 4 and 4 components, since ASCII counts include the zero.
    e->data = static_cast<unsigned char*>(exif_mem_alloc(mem, static_cast<ExifLong>(bytes.size() + 1)));
    std::memcpy(e->data, bytes.constData(), static_cast<size_t>(bytes.size()));
    e->data[bytes.size()] = 0;
    e->size = static_cast<unsigned>(bytes.size() + 1);
    e->components = e->size;
    e->format = EXIF_FORMAT_ASCII;
    e->tag = tag;
    exif_content_add_entry(data->ifd[ifd], e);
    // The IFD keeps its own reference to the entry, so the local references to the entry and the
    // allocator are dropped.
    exif_entry_unref(e);
    exif_mem_unref(mem);
}

// The CRC of a PNG chunk (type and data).
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uchar>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray bigEndian32(quint32 v) {
    QByteArray b(4, '\0');
    // PNG chunk lengths and CRCs are stored most significant byte first.
    qToBigEndian(v, b.data());
    return b;
}

// The TIFF structure of an EXIF block, without its "Exif\0\0" (how PNG, WebP and HEIF keep it).
QByteArray bareExif(const QByteArray& exif) {
    // Input without the prefix is returned unchanged, so either form may be passed in the options.
    return exif.startsWith(QByteArray("Exif\0\0", 6)) ? exif.mid(6) : exif;
}

} // namespace

QByteArray makeExif(const ExifFields& f) {
    ExifData* data = exif_data_new();
    // Every value libexif writes uses Intel (little-endian) order.
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    // This option is turned off so the block holds only the entries added here, not ones the
    // library would add or adjust to meet the standard.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    if (f.orientation > 0) {
        ExifEntry* e = exif_entry_new();
        exif_content_add_entry(data->ifd[EXIF_IFD_0], e);
        // Initializing gives the entry the orientation tag's format and room for one short, which
        // exif_set_short then fills in the block's byte order.
        exif_entry_initialize(e, EXIF_TAG_ORIENTATION);
        exif_set_short(e->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(f.orientation));
        exif_entry_unref(e);
    }
    addAscii(data, EXIF_IFD_0, EXIF_TAG_MAKE, f.make);
    addAscii(data, EXIF_IFD_0, EXIF_TAG_MODEL, f.model);
    addAscii(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, f.dateTimeOriginal);
    addAscii(data, EXIF_IFD_EXIF, EXIF_TAG_SUB_SEC_TIME_ORIGINAL, f.subSecTimeOriginal);
    addAscii(data, EXIF_IFD_EXIF, EXIF_TAG_BODY_SERIAL_NUMBER, f.serial);
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    // The saved bytes are copied into block before the library's buffer is freed.
    const QByteArray block(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    std::free(bytes);
    exif_data_unref(data);
    return block;
}

QByteArray makePngFile(const QImage& picture, const PictureOptions& o) {
    // Converting to RGB888 drops any alpha, so the PNG is plain RGB.
    QImage image = picture.convertToFormat(QImage::Format_RGB888);
    // Attaching the profile as the image's colour space is what lets Qt's PNG writer embed it.
    if (!o.iccProfile.isEmpty()) image.setColorSpace(QColorSpace::fromIccProfile(o.iccProfile));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A given EXIF block wins; the orientation alone builds a block only when none was given.
    QByteArray exif = bareExif(o.exif);
    if (o.orientation > 0 && exif.isEmpty()) {
        ExifFields f;
        f.orientation = o.orientation;
        exif = bareExif(makeExif(f));
    }
    if (exif.isEmpty()) return png;
    // An eXIf chunk right after IHDR (8 bytes of signature, 25 of IHDR).
    const QByteArray body = QByteArray("eXIf") + exif;
    // The length counts only the data, while the CRC covers type and data: a 100-byte block makes
    // a 112-byte chunk.
    const QByteArray chunk = bigEndian32(static_cast<quint32>(exif.size())) + body + bigEndian32(crc32(body));
    return png.left(33) + chunk + png.mid(33);
}

QByteArray makeTiff(const QImage& picture, const PictureOptions& o) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // The temporary folder and its file are removed when dir leaves scope, after the bytes have
    // been read back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.tif"));
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    // An empty result means the file could not be created.
    if (!tiff) return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    // The picture uses Deflate with 16 rows per strip. Contiguous RGB makes each scanline exactly
    // the width * 3 pixel bytes of an RGB888 row.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    if (o.orientation > 0) TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(o.orientation));
    if (!o.iccProfile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(o.iccProfile.size()), o.iccProfile.constData());
    for (int y = 0; y < rgb.height(); ++y)
        TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.constScanLine(y)), uint32_t(y), 0);
    // Closing flushes the last strip and the directory, so the file is read only afterwards.
    TIFFClose(tiff);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray makeWebp(const QImage& picture, const PictureOptions& o) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    uint8_t* encoded = nullptr;
    // Qt pads rows to four bytes, so bytesPerLine is passed as the stride rather than width * 3;
    // 95 is the lossy quality.
    const size_t size = WebPEncodeRGB(rgb.constBits(), rgb.width(), rgb.height(),
                                      static_cast<int>(rgb.bytesPerLine()), 95, &encoded);
    const QByteArray plain(reinterpret_cast<const char*>(encoded), static_cast<qsizetype>(size));
    // plain already holds a copy, so the encoder's buffer can be freed.
    WebPFree(encoded);
    QByteArray exif = bareExif(o.exif);
    if (o.orientation > 0 && exif.isEmpty()) {
        ExifFields f;
        f.orientation = o.orientation;
        exif = bareExif(makeExif(f));
    }
    // Without metadata, the bare encoder output is the whole file.
    if (exif.isEmpty() && o.iccProfile.isEmpty()) return plain;
    WebPMux* mux = WebPMuxNew();
    const WebPData image{reinterpret_cast<const uint8_t*>(plain.constData()),
                         static_cast<size_t>(plain.size())};
    // The trailing 1 asks the mux to copy the data it is given.
    WebPMuxSetImage(mux, &image, 1);
    if (!o.iccProfile.isEmpty()) {
        const WebPData icc{reinterpret_cast<const uint8_t*>(o.iccProfile.constData()),
                           static_cast<size_t>(o.iccProfile.size())};
        WebPMuxSetChunk(mux, "ICCP", &icc, 1);
    }
    if (!exif.isEmpty()) {
        const WebPData data{reinterpret_cast<const uint8_t*>(exif.constData()),
                            static_cast<size_t>(exif.size())};
        WebPMuxSetChunk(mux, "EXIF", &data, 1);
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    // Assembling writes the extended header that the ICCP and EXIF chunks need, along with the
    // image.
    WebPMuxAssemble(mux, &assembled);
    const QByteArray file(reinterpret_cast<const char*>(assembled.bytes),
                          static_cast<qsizetype>(assembled.size));
    // The assembled bytes were copied into file, so they are released along with the mux.
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return file;
}

QString heicEncoderMissing() {
    // libheif must be initialized before its encoders can be queried. An empty result means HEIC
    // tests can run.
    heif_init(nullptr);
    return heif_have_encoder_for_format(heif_compression_HEVC)
               ? QString()
               : QStringLiteral("libheif has no HEVC encoder here");
}

namespace {

heif_error writeBytes(heif_context*, const void* data, size_t size, void* userdata) {
    // userdata is the QByteArray passed to heif_context_write; each call appends the next piece of
    // the file.
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

QByteArray makeHeic(const QImage& picture, const PictureOptions& o) {
    heif_init(nullptr);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // Without an HEVC encoder the result is empty; heicEncoderMissing lets tests find this out
    // beforehand.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    // One interleaved plane of 8-bit samples holds all three channels.
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are copied one by one because libheif's stride can differ from Qt's padded
    // bytesPerLine; only width * 3 bytes of each row carry pixels.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y),
                    static_cast<size_t>(rgb.width()) * 3);
    // The "prof" type marks the profile as a raw ICC profile.
    if (!o.iccProfile.isEmpty())
        heif_image_set_raw_color_profile(image, "prof", o.iccProfile.constData(),
                                         static_cast<size_t>(o.iccProfile.size()));
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The EXIF-style value goes through the encoding options, and HEIF stores it as rotation and
    // mirroring.
    if (o.orientation > 0) options->image_orientation = static_cast<heif_orientation>(o.orientation);
    heif_image_handle* handle = nullptr;
    heif_context_encode_image(context, image, encoder, options, &handle);
    const QByteArray exif = bareExif(o.exif);
    // EXIF attaches to the encoded image's handle, so it is added only when encoding produced one.
    if (handle && !exif.isEmpty())
        heif_context_add_exif_metadata(context, handle, exif.constData(), static_cast<int>(exif.size()));
    QByteArray file;
    heif_writer writer{1, writeBytes};
    // The whole file is streamed through writeBytes into file before anything is released.
    heif_context_write(context, &writer, &file);
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
}

} // namespace zanfold::test
