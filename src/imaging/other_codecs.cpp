/*
 * Tells a picture's kind from its first bytes and sends reading to that kind's decoder.
 * readStoredHeader asks the kind's header reader and then checks the size it claims.
 * decodeStoredPicture passes through that header check first and decodes only when it succeeded,
 * so an empty or oversized picture is refused before any pixels are allocated. Kinds without a
 * decoder of their own (None, Jpeg, Png, Other) go through Qt.
 */
#include "imaging/other_codecs.h"

namespace zanfold {

PictureKind pictureKindOf(const QByteArray& head) {
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    const qsizetype n = head.size();
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureKind::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1a\n")) return PictureKind::Png;
    // TIFF begins with its byte order, "II" for little-endian or "MM" for big-endian, followed by
    // 42.
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return PictureKind::Tiff;
    if (n >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return PictureKind::Webp;
    // An ISO media file whose brand is one of HEIF's still-picture brands.
    if (n >= 12 && head.mid(4, 4) == "ftyp") {
        static const char* const brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
        // Only the major brand is compared; the compatible brands that follow are not looked at.
        const QByteArray major = head.mid(8, 4);
        for (const char* brand : brands)
            if (major == brand) return PictureKind::Heif;
    }
    return PictureKind::None;
}

QString storedSizeError(QSize size) {
    if (size.width() <= 0 || size.height() <= 0) return QStringLiteral("picture without pixels");
    // For example, 20000 x 20000 is 400,000,000 pixels, which exceeds 2^28 (268,435,456) and is
    // refused.
    if (qint64(size.width()) * size.height() > kMaxStoredPixels)
        return QStringLiteral("picture too large: %1 x %2").arg(size.width()).arg(size.height());
    return {};
}

StoredHeader readStoredHeader(PictureKind kind, const QByteArray& bytes) {
    StoredHeader h;
    switch (kind) {
    case PictureKind::Tiff:
        h = tiffHeader(bytes);
        break;
    case PictureKind::Webp:
        h = webpHeader(bytes);
        break;
    case PictureKind::Heif:
        h = heifHeader(bytes);
        break;
    default:
        h = qtHeader(bytes);
        break;
    }
    // The size is checked only when the decoder found no fault, so the decoder's own message takes
    // precedence.
    if (h.error.isEmpty()) h.error = storedSizeError(h.size);
    return h;
}

StoredPicture decodeStoredPicture(PictureKind kind, const QByteArray& bytes) {
    const StoredHeader header = readStoredHeader(kind, bytes);
    // The header's reason comes back with no image, no profile and damaged false.
    if (!header.error.isEmpty()) return {{}, {}, false, header.error};
    switch (kind) {
    case PictureKind::Tiff:
        return tiffPicture(bytes);
    case PictureKind::Webp:
        return webpPicture(bytes);
    case PictureKind::Heif:
        return heifPicture(bytes);
    default:
        return qtPicture(bytes);
    }
}

} // namespace zanfold
