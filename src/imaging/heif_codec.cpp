/*
 * Reads HEIF pictures with libheif straight from a byte array in memory. openPrimary parses the
 * bytes and finds the primary image handle, which both heifHeader and heifPicture start from.
 * heifHeader reports that handle's size and EXIF without decoding any pixels. heifPicture decodes
 * to interleaved 8-bit RGB or RGBA, copies the rows into a QImage, and attaches the embedded ICC
 * profile when it is stored as raw bytes. Every libheif object is held by a unique_ptr with its
 * matching release function, so each early return frees what was made.
 */
#include "imaging/other_codecs.h"

#include <QtEndian>

#include <cstring>
#include <memory>
#include <mutex>

#include <libheif/heif.h>

namespace zanfold {

namespace {

// Deleters that release each libheif object through the library's own free function.
struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// libheif may leave the message null; "error" then stands in, giving "HEIF: error".
QString heifText(const heif_error& e) {
    return QStringLiteral("HEIF: ") + QString::fromUtf8(e.message ? e.message : "error");
}

// The file's primary picture; the context owns the bytes' parse, not the bytes (they outlive both).
struct Primary {
    std::unique_ptr<heif_context, ContextFree> context;
    std::unique_ptr<heif_image_handle, HandleFree> handle;
    QString error;
};

// An empty error means the context read the bytes and the handle is set; callers check the error
// before touching the handle.
Primary openPrimary(const QByteArray& bytes) {
    static std::once_flag initialised;
    // call_once runs heif_init a single time, even when several threads open pictures at once.
    std::call_once(initialised, [] { heif_init(nullptr); });
    Primary p;
    p.context.reset(heif_context_alloc());
    heif_error e = heif_context_read_from_memory_without_copy(p.context.get(), bytes.constData(),
                                                              static_cast<size_t>(bytes.size()), nullptr);
    if (e.code != heif_error_Ok) {
        p.error = heifText(e);
        return p;
    }
    heif_image_handle* handle = nullptr;
    e = heif_context_get_primary_image_handle(p.context.get(), &handle);
    // The handle is owned before the result is checked, so whatever the call handed back is
    // released with the Primary.
    p.handle.reset(handle);
    if (e.code != heif_error_Ok) p.error = heifText(e);
    return p;
}

// The EXIF block: HEIF puts four bytes (the offset of the TIFF header) before it.
QByteArray exifBlock(const heif_image_handle* handle) {
    heif_item_id id = 0;
    // Only the first Exif block is fetched; a file without one gives an empty block.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return {};
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    // The block must hold at least the four offset bytes, and more than 64 MiB is refused before
    // anything is allocated.
    if (size < 4 || size > (64u << 20)) return {};
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, data.data()).code != heif_error_Ok) return {};
    // The offset is big-endian and counts from just after itself. For example, size 100 and skip 6
    // give the 90 bytes from byte 10 on; size ≥ 4 keeps size - 4 from wrapping.
    const quint32 skip = qFromBigEndian<quint32>(data.constData());
    return skip <= size - 4 ? data.mid(4 + static_cast<qsizetype>(skip)) : QByteArray();
}

} // namespace

StoredHeader heifHeader(const QByteArray& bytes) {
    StoredHeader h;
    const Primary p = openPrimary(bytes);
    if (!p.error.isEmpty()) {
        h.error = p.error;
        return h;
    }
    // The size after the file's own rotation and mirroring, which decoding applies.
    h.size = QSize(heif_image_handle_get_width(p.handle.get()), heif_image_handle_get_height(p.handle.get()));
    h.exif = readExif(exifBlock(p.handle.get()));
    // The EXIF orientation of a HEIF file repeats what its transformations already did.
    h.orientation = 1;
    return h;
}

StoredPicture heifPicture(const QByteArray& bytes) {
    StoredPicture s;
    const Primary p = openPrimary(bytes);
    if (!p.error.isEmpty()) {
        s.error = p.error;
        return s;
    }
    // This one flag chooses the decoded chroma, the QImage format and the bytes per row below,
    // which must all agree.
    const bool alpha = heif_image_handle_has_alpha_channel(p.handle.get()) != 0;
    heif_image* decoded = nullptr;
    const heif_error e =
        heif_decode_image(p.handle.get(), &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    // The image is owned before the check, so one returned alongside an error is still released.
    const std::unique_ptr<heif_image, ImageFree> image(decoded);
    if (e.code != heif_error_Ok || !image) {
        s.error = heifText(e);
        return s;
    }
    int stride = 0;
    // The stride can be larger than a row's pixels, so rows are copied one at a time rather than
    // as a single block.
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0) {
        s.error = QStringLiteral("HEIF: no picture data");
        return s;
    }
    QImage picture(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (picture.isNull()) {
        s.error = QStringLiteral("not enough memory for %1 x %2").arg(width).arg(height);
        return s;
    }
    // For example, 1000 pixels wide with alpha gives 4000 bytes per row; without alpha it gives
    // 3000.
    const qsizetype rowBytes = qsizetype(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), plane + qsizetype(y) * stride, static_cast<size_t>(rowBytes));
    s.image = alpha ? picture.convertToFormat(QImage::Format_ARGB32) : picture;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(p.handle.get());
    // Other profile types carry no raw ICC bytes and leave icc empty.
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(p.handle.get());
        QByteArray icc(static_cast<qsizetype>(size), Qt::Uninitialized);
        // A size of zero or a failed read leaves s.icc empty.
        if (size > 0 &&
            heif_image_handle_get_raw_color_profile(p.handle.get(), icc.data()).code == heif_error_Ok)
            s.icc = icc;
    }
    return s;
}

} // namespace zanfold
