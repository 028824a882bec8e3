/*
 * Reads what EXIF data says about a picture through libexif: orientation, time taken, camera name
 * and the embedded thumbnail. readExif puts the APP1 header in front when the block lacks it,
 * loads the data as written, and passes the ASCII tags it reads through asciiValue to exifTime and
 * cameraName. Times are kept on the camera's own clock counted as UTC, and localClockMs puts file
 * modification times on that same scale.
 */
#include "imaging/exif_info.h"

#include <QDateTime>
#include <QTimeZone>

#include <libexif/exif-data.h>

#include <memory>

namespace zanfold {

namespace {

// The six bytes a JPEG's APP1 EXIF block starts with; a bare TIFF block gets them put in front.
const QByteArray kExifHeader("Exif\0\0", 6);

// Deleter for unique_ptr, so the ExifData reference is dropped on every return path.
struct ExifDataFree {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};

// The entry's bytes as text (ASCII tags end in NUL, and cameras pad with spaces).
QString asciiValue(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
    if (!e || e->format != EXIF_FORMAT_ASCII || !e->data) return {};
    const auto* bytes = reinterpret_cast<const char*>(e->data);
    qsizetype length = 0;
    // Stops at the first NUL or at the entry's size, whichever comes first, so an unterminated
    // string is not read past its end.
    while (length < static_cast<qsizetype>(e->size) && bytes[length])
        ++length;
    return QString::fromLatin1(bytes, length).trimmed();
}

} // namespace

std::optional<qint64> exifTime(const QString& dateTime, const QString& subSeconds) {
    // Date and time apart: a QDateTime read in local time would ask the system's time zone, which is not
    // safe on the import's worker threads.
    const QString text = dateTime.trimmed();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy:MM:dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    // The text must be exactly 19 characters, the date, a space at index 10, then the time; a
    // blank or padded field gives none.
    if (text.size() != 19 || text[10] != QLatin1Char(' ') || !date.isValid() || !time.isValid())
        return std::nullopt;
    qint64 ms = QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
    // "5" is half a second, "123" 123 ms: the digits are a decimal fraction.
    const QString digits = subSeconds.trimmed().left(3);
    bool ok = false;
    const int fraction = digits.toInt(&ok);
    // Digits past the third are dropped, so "1234" adds 123 ms; a fraction that is not a number
    // adds nothing.
    if (ok && fraction >= 0) ms += fraction * (digits.size() == 1 ? 100 : digits.size() == 2 ? 10 : 1);
    return ms;
}

QString cameraName(const QString& make, const QString& model, const QString& serial) {
    const QString m = make.simplified(), n = model.simplified(), s = serial.simplified();
    // The model alone when it starts with the make, otherwise both joined by a space; an empty
    // make leaves just the model.
    QString name =
        !m.isEmpty() && n.startsWith(m, Qt::CaseInsensitive) ? n : (m + QLatin1Char(' ') + n).trimmed();
    if (!s.isEmpty()) name += QStringLiteral(" #") + s;
    return name;
}

qint64 localClockMs(qint64 modifiedNs) {
    // Nanoseconds become milliseconds, then the local date and time they show are read again as
    // UTC: 10:00 local time gives the same value as an EXIF 10:00.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000);
    return QDateTime(local.date(), local.time(), QTimeZone::utc()).toMSecsSinceEpoch();
}

ExifInfo readExif(const QByteArray& block) {
    ExifInfo info;
    const QByteArray data = block.startsWith(kExifHeader) ? block : kExifHeader + block;
    // Six header bytes plus the eight of a TIFF header are the least a readable block can have.
    if (data.size() < 14) return info;
    std::unique_ptr<ExifData, ExifDataFree> exif(exif_data_new());
    if (!exif) return info;
    // Read as written: no tags added or "fixed", maker notes left alone.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_set_option(exif.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    exif_data_load_data(exif.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<unsigned>(std::min<qsizetype>(data.size(), 0xFFFFFFF)));
    ExifData* d = exif.get();
    // Orientation counts only as a SHORT holding a value, read in the data's byte order; values
    // outside 1..8 keep the default 1.
    if (ExifEntry* e = exif_content_get_entry(d->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        e && e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->size >= 2) {
        const int value = exif_get_short(e->data, exif_data_get_byte_order(d));
        if (value >= 1 && value <= 8) info.orientation = value;
    }
    info.taken = exifTime(asciiValue(d, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL),
                          asciiValue(d, EXIF_IFD_EXIF, EXIF_TAG_SUB_SEC_TIME_ORIGINAL));
    info.camera =
        cameraName(asciiValue(d, EXIF_IFD_0, EXIF_TAG_MAKE), asciiValue(d, EXIF_IFD_0, EXIF_TAG_MODEL),
                   asciiValue(d, EXIF_IFD_EXIF, EXIF_TAG_BODY_SERIAL_NUMBER));
    // The thumbnail is kept only when it begins with the JPEG start marker FF D8.
    if (d->data && d->size >= 4 && d->data[0] == 0xFF && d->data[1] == 0xD8)
        info.thumbnail = QByteArray(reinterpret_cast<const char*>(d->data), static_cast<qsizetype>(d->size));
    return info;
}

} // namespace zanfold
