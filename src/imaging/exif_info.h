#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zanfold {

// What a picture's EXIF data says about how it was taken.
struct ExifInfo {
    int orientation = 1; // 1..8, 1 when none is recorded
    // DateTimeOriginal with SubSecTimeOriginal, in milliseconds on the camera's own clock as written (no time
    // zone: counted as if it were UTC, so times of one camera compare); none when not recorded or invalid.
    std::optional<qint64> taken;
    // Make, model and serial number as one name ("" when none is recorded): the photos of one camera.
    QString camera;
    // The small JPEG a camera embeds (IFD1), as stored; empty when none.
    QByteArray thumbnail;
};

// Reads an EXIF block: either "Exif\0\0" followed by its TIFF structure (a JPEG's APP1) or the TIFF
// structure alone (PNG, WebP and HEIF keep it so). Anything unreadable leaves the defaults.
ExifInfo readExif(const QByteArray& block);

// "YYYY:MM:DD HH:MM:SS" and its fraction of a second ("" or digits) as milliseconds; none when invalid.
std::optional<qint64> exifTime(const QString& dateTime, const QString& subSeconds);

// The name of a camera from its make, model and serial number, each trimmed; the make is left out when
// the model repeats it ("Canon" "Canon EOS R5" is "Canon EOS R5").
QString cameraName(const QString& make, const QString& model, const QString& serial);

// A file's modification time (nanoseconds since the epoch) on the same scale as `taken`: the local time it
// shows, counted as if it were UTC. It asks the system's time zone: the user-interface thread only.
qint64 localClockMs(qint64 modifiedNs);

} // namespace zanfold
