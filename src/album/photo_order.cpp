/*
 * Orders the album and keeps the cameras' clock offsets. photoBefore ranks photos by orientation
 * group, then either by listing rank and name or by corrected capture time. sortAlbum and
 * applyPhotoOrder use it, and applyPhotoOrder also remaps positions and follows the selection by
 * file name. calibrateCameraTime derives one camera's offset from two photos taken at the same
 * moment. The offsets are kept per album folder in a JSON file beside the thumbnail cache, which
 * readCameraOffsets reads and writeCameraOffsets rewrites whole.
 */
#include "album/photo_order.h"

#include "album/photo_ops.h"
#include "album/thumb_cache.h"
#include "imaging/file_utils.h"
#include "imaging/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace zanfold {

namespace {

// The listing's order: *.jpg, then *.jpeg, then the other kinds, each by name.
int listingRank(const QString& name) {
    // The suffix is compared in lower case, so "A.JPG" ranks with the jpg files.
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QStringLiteral("jpg") ? 0 : suffix == QStringLiteral("jpeg") ? 1 : 2;
}

bool hasSelection(const AppState& state) {
    return state.CurrentPhoto >= 0 && state.CurrentPhoto < static_cast<int>(state.Photos.size());
}

QString cameraLabel(const QString& camera) {
    return camera.isEmpty() ? QStringLiteral("未记录相机的照片") : camera;
}

QString albumKey(const QString& folder) {
    // An absolute, cleaned path is the key, so one folder reached by different spellings shares
    // one entry.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

qint64 correctedTime(const AppState& state, const PhotoRecord& photo) {
    const auto offset = state.CameraOffsets.find(photo.camera);
    // A camera without an offset keeps its recorded time.
    return photo.taken + (offset == state.CameraOffsets.end() ? 0 : offset->second);
}

bool photoBefore(const AppState& state, const PhotoRecord& a, const PhotoRecord& b) {
    if (a.orient != b.orient) return a.orient < b.orient;
    if (state.settings.PhotoOrder == 1) {
        const qint64 ta = correctedTime(state, a), tb = correctedTime(state, b);
        if (ta != tb) return ta < tb;
        return nameBefore(a.fileName, b.fileName);
    }
    const int ra = listingRank(a.fileName), rb = listingRank(b.fileName);
    return ra != rb ? ra < rb : nameBefore(a.fileName, b.fileName);
}

void sortAlbum(AppState& state) {
    std::stable_sort(state.Photos.begin(), state.Photos.end(),
                     [&](const PhotoRecord& a, const PhotoRecord& b) { return photoBefore(state, a, b); });
}

void applyPhotoOrder(AppState& state, Ui& ui) {
    auto before = [&](const PhotoRecord& a, const PhotoRecord& b) { return photoBefore(state, a, b); };
    // Nothing changes when the order already holds: no remap, and the selection and search hit are
    // left as they are.
    if (std::is_sorted(state.Photos.begin(), state.Photos.end(), before)) return;
    const QString selected = hasSelection(state) ? state.Photos[state.CurrentPhoto].fileName : QString();
    sortAlbum(state);
    // Remapping comes before PHOTO_UPINDEX, while index still holds each record's place before the
    // sort.
    CLIP_REMAP(state, ui);
    PHOTO_UPINDEX(state);
    state.SearchHit = -1;
    state.CurrentPhoto = -1;
    for (int i = 0; i < static_cast<int>(state.Photos.size()) && !selected.isEmpty(); ++i)
        if (state.Photos[i].fileName == selected) state.CurrentPhoto = i;
    if (state.CurrentPhoto >= 0) ui.showPhoto(state.CurrentPhoto);
    ui.redraw(View::Strip);
}

std::vector<int> calibrationCandidates(const AppState& state) {
    std::vector<int> found;
    if (!hasSelection(state)) return found;
    const QString camera = state.Photos[state.CurrentPhoto].camera;
    for (int i = 0; i < static_cast<int>(state.Photos.size()); ++i)
        if (state.Photos[i].camera != camera) found.push_back(i);
    return found;
}

QString offsetText(qint64 ms) {
    const QChar sign = ms < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const qint64 a = ms < 0 ? -ms : ms;
    // -150500 ms gives "-", 0 hours, 2 minutes and 30 seconds, and the 500 ms follow after a dot:
    // "-0:02:30.500". Zero gives "+0:00:00".
    QString text = QStringLiteral("%1%2:%3:%4")
                       .arg(sign)
                       .arg(a / 3600000)
                       .arg(a / 60000 % 60, 2, 10, QLatin1Char('0'))
                       .arg(a / 1000 % 60, 2, 10, QLatin1Char('0'));
    if (a % 1000) text += QStringLiteral(".%1").arg(a % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

void calibrateCameraTime(AppState& state, Ui& ui) {
    if (!hasSelection(state)) return;
    const std::vector<int> candidates = calibrationCandidates(state);
    if (candidates.empty()) {
        ui.message(QStringLiteral("相册中的照片都来自同一台相机，无需校准时间。\n\n"
                                  "校准需要另一台相机（或手机）在同一时刻拍摄的一张照片。"),
                   Icon::Information);
        return;
    }
    const int picked = ui.pickPhoto(QStringLiteral("校准相机时间"), candidates);
    if (picked < 0 || picked >= static_cast<int>(state.Photos.size())) return;
    const PhotoRecord& mine = state.Photos[state.CurrentPhoto];
    const PhotoRecord& other = state.Photos[picked];
    if (other.camera == mine.camera) return;
    // The camera is copied because applyPhotoOrder below reorders Photos, which mine and other
    // refer into.
    const QString camera = other.camera;
    // Sets the other camera's offset so its corrected time equals the selected photo's corrected
    // time, which already includes the selected camera's own offset. Selected at 10:00:00
    // corrected and other recorded at 09:58:00 gives +0:02:00.
    const qint64 offset = correctedTime(state, mine) - other.taken;
    state.CameraOffsets[camera] = offset;
    // The offsets belong to the work too (its project keeps them), even when the order does not move.
    state.History.markChanged();
    // Without a clock file, the offset lives only in this work. A failed write says so but keeps
    // the offset.
    if (!state.CameraClockFile.isEmpty()) {
        const QString failed =
            writeCameraOffsets(state.CameraClockFile, state.AlbumPath, state.CameraOffsets);
        if (!failed.isEmpty())
            ui.message(QStringLiteral("相机时间的校准只在本次工作和项目文件中有效，未能保存到：\n") +
                           QDir::toNativeSeparators(state.CameraClockFile) + QStringLiteral("\n") + failed,
                       Icon::Warning);
    }
    applyPhotoOrder(state, ui);
    QString status = QStringLiteral("已校准 %1 的时间：%2").arg(cameraLabel(camera), offsetText(offset));
    if (state.settings.PhotoOrder != 1) status += QStringLiteral("（照片按拍摄时间排序时生效）");
    ui.setStatus(1, status);
}

QString defaultCameraClockFile() {
    return QFileInfo(ThumbCache::defaultFile()).absolutePath() + QStringLiteral("/camera_clocks.json");
}

std::map<QString, qint64> readCameraOffsets(const QString& clockFile, const QString& albumFolder) {
    std::map<QString, qint64> offsets;
    if (clockFile.isEmpty() || albumFolder.isEmpty()) return offsets;
    RegularFile file(clockFile);
    if (!file.ok()) return offsets;
    // A file that is not a JSON object gives an empty object, and so no offsets.
    const QJsonObject albums = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject cameras = albums.value(albumKey(albumFolder)).toObject();
    for (auto it = cameras.begin(); it != cameras.end(); ++it)
        if (it.value().isDouble()) offsets[it.key()] = static_cast<qint64>(it.value().toDouble());
    return offsets;
}

QString writeCameraOffsets(const QString& clockFile, const QString& albumFolder,
                           const std::map<QString, qint64>& offsets) {
    // The other albums' offsets stay as they are.
    QJsonObject albums;
    {
        RegularFile file(clockFile);
        if (file.ok()) albums = QJsonDocument::fromJson(file.readAll()).object();
    }
    QJsonObject cameras;
    for (const auto& [camera, offset] : offsets)
        cameras.insert(camera, static_cast<double>(offset));
    // An album with no offsets left loses its entry instead of keeping an empty one.
    if (cameras.isEmpty())
        albums.remove(albumKey(albumFolder));
    else
        albums.insert(albumKey(albumFolder), cameras);
    if (!QDir().mkpath(QFileInfo(clockFile).absolutePath()))
        return QStringLiteral("无法建立文件夹 ") + QFileInfo(clockFile).absolutePath();
    const FileError written = writeFileAtomically(clockFile, QJsonDocument(albums).toJson());
    return written.failed() ? written.description : QString();
}

} // namespace zanfold
