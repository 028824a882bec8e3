/*
 * Reads WebP files from bytes in memory with libwebp. webpHeader takes the size from the bitstream
 * features and the EXIF from its chunk. webpPicture decodes a still picture in stored orientation,
 * with its ICC profile from the ICCP chunk. Chunks are found with the partial demuxer. The decode
 * runs incrementally, straight into the QImage's memory, so a file that fails part way still gives
 * the rows already decoded, marked damaged, over a grey fill.
 */
#include "imaging/other_codecs.h"

#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

namespace zanfold {

namespace {

struct DemuxFree {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

// A chunk of the extended format ("ICCP", "EXIF"); empty when the file has none or is no such file.
QByteArray chunk(const QByteArray& bytes, const char* fourcc) {
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()),
                        static_cast<size_t>(bytes.size())};
    // Partial: a file cut short still shows the chunks before the cut.
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    const std::unique_ptr<WebPDemuxer, DemuxFree> demux(WebPDemuxPartial(&data, &state));
    if (!demux) return {};
    WebPChunkIterator it;
    QByteArray found;
    // Index 1 asks for the first chunk of that type.
    if (WebPDemuxGetChunk(demux.get(), fourcc, 1, &it))
        found =
            QByteArray(reinterpret_cast<const char*>(it.chunk.bytes), static_cast<qsizetype>(it.chunk.size));
    // The chunk's bytes point into the parsed data, so they are copied into `found` before the
    // iterator is released.
    WebPDemuxReleaseChunkIterator(&it);
    return found;
}

struct IncrementalFree {
    void operator()(WebPIDecoder* d) const { WebPIDelete(d); }
};

} // namespace

StoredHeader webpHeader(const QByteArray& bytes) {
    StoredHeader h;
    WebPBitstreamFeatures features;
    // WebPGetFeatures reads only the headers, not the pixel data.
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes.constData()),
                        static_cast<size_t>(bytes.size()), &features) != VP8_STATUS_OK) {
        h.error = QStringLiteral("not a readable WebP file");
        return h;
    }
    h.size = QSize(features.width, features.height);
    h.exif = readExif(chunk(bytes, "EXIF"));
    h.orientation = h.exif.orientation;
    return h;
}

StoredPicture webpPicture(const QByteArray& bytes) {
    StoredPicture p;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto size = static_cast<size_t>(bytes.size());
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK) {
        p.error = QStringLiteral("not a readable WebP file");
        return p;
    }
    // Only still pictures are decoded, since an animation has no single picture to return.
    if (config.input.has_animation) {
        p.error = QStringLiteral("an animated WebP file");
        return p;
    }
    const bool alpha = config.input.has_alpha != 0;
    // RGBA8888 matches MODE_RGBA's byte order and RGB888 matches MODE_RGB, so libwebp can write
    // into the image directly.
    QImage image(config.input.width, config.input.height,
                 alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull()) {
        p.error =
            QStringLiteral("not enough memory for %1 x %2").arg(config.input.width).arg(config.input.height);
        return p;
    }
    // Rows that a file cut short does not give stay grey.
    image.fill(qRgb(128, 128, 128));
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    // With external memory, libwebp writes rows into the QImage using its stride and size. The
    // stride can include padding beyond 3 bytes per pixel.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = static_cast<int>(image.bytesPerLine());
    config.output.u.RGBA.size = static_cast<size_t>(image.sizeInBytes());
    // Incremental, so the rows before damage or an early end are kept.
    const std::unique_ptr<WebPIDecoder, IncrementalFree> decoder(WebPIDecode(nullptr, 0, &config));
    if (!decoder) {
        p.error = QStringLiteral("not a readable WebP file");
        return p;
    }
    // All the data goes in one update. Any result other than OK means an error or data that ended
    // early.
    const VP8StatusCode status = WebPIUpdate(decoder.get(), data, size);
    int lastRow = 0;
    if (status != VP8_STATUS_OK) {
        // lastRow is the number of rows decoded so far. With none decoded there is nothing worth
        // returning, so the call fails.
        WebPIDecGetRGB(decoder.get(), &lastRow, nullptr, nullptr, nullptr);
        if (lastRow <= 0) {
            p.error = QStringLiteral("WebP data cannot be decoded (status %1)").arg(int(status));
            return p;
        }
        p.damaged = true;
    }
    p.icc = chunk(bytes, "ICCP");
    // A picture with alpha is converted to ARGB32, the same alpha format the TIFF and Qt decoders
    // return.
    p.image = alpha ? image.convertToFormat(QImage::Format_ARGB32) : image;
    return p;
}

} // namespace zanfold
