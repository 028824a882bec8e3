#include "album/album_import.h"

#include "album/album_pictures.h"
#include "album/photo_order.h"
#include "album/thumb_cache.h"
#include "core/commands.h"
#include "core/geometry.h"
#include "core/text.h"
#include "core/worker_pool.h"
#include "crop/work_templates.h"
#include "imaging/exif_info.h"
#include "imaging/faces.h"
#include "imaging/file_utils.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace zanfold {

namespace {

// The strip size: the thumbnail fitted into 100 x 100; a sliver still gets a side of one pixel.
void setStripSize(PhotoRecord& p) {
    p.stripWidth = p.thumbWidth;
    p.stripHeight = p.thumbHeight;
    ZF_GETZOOM(100, 100, p.stripWidth, p.stripHeight);
    p.stripWidth = std::max(1, p.stripWidth);
    p.stripHeight = std::max(1, p.stripHeight);
}

// After an import: the files that were skipped and the photos whose files hold corrupt data, in one message.
void reportUnreadable(AppState& state, Ui& ui, const QStringList& files, const std::vector<QString>& errors) {
    QStringList skipped;
    for (size_t i = 0; i < errors.size(); ++i)
        if (!errors[i].isEmpty()) skipped << files[static_cast<int>(i)] + QStringLiteral("：") + errors[i];
    QStringList damaged, profiles;
    for (const PhotoRecord& p : state.Photos) {
        if (p.damaged) damaged << p.fileName;
        if (p.profileUnusable) profiles << p.fileName;
    }
    const QStringList parts = unreadableParts(skipped, damaged, profiles);
    if (!parts.isEmpty()) ui.message(parts.join(QStringLiteral("\n\n")), Icon::Warning);
}

// The screen thumbnail's pixel size for a thumbnail of `thumb` pixels: never above the photo's own, and
// none (empty) at density 1 or when it would be no larger than the thumbnail.
QSize screenThumbSize(QSize thumb, QSize photo, double density) {
    if (density <= 1) return {};
    const QSize want =
        QSize(nearest(thumb.width() * density), nearest(thumb.height() * density)).boundedTo(photo);
    return want.width() > thumb.width() ? want : QSize();
}

QImage asScreenThumb(QImage picture, double density) {
    picture.setDevicePixelRatio(density);
    return picture;
}

// The camera's embedded thumbnail as a stand-in for the picture: upright, and cut to the photo's shape
// (cameras fill 160 x 120 whatever the photo's shape, with black bars).
QImage previewPicture(const QByteArray& jpeg, int orientation, QSize photo) {
    QImage small = QImage::fromData(jpeg, "JPEG");
    if (small.isNull() || photo.isEmpty()) return {};
    small = applyOrient(small.convertToFormat(QImage::Format_RGB888), orientFor(orientation, 0));
    const double shape = static_cast<double>(photo.width()) / photo.height();
    QRect keep = small.rect();
    if (static_cast<double>(keep.width()) / keep.height() > shape)
        keep.setWidth(std::max(1, nearest(keep.height() * shape)));
    else
        keep.setHeight(std::max(1, nearest(keep.width() / shape)));
    keep.moveCenter(small.rect().center());
    return small.copy(keep);
}

// The picture fields of a record, whether decoded, found in the cache or read from the header alone (no
// thumbnail; `thumbSize` is the one a decode would give).
void setPicture(PhotoRecord& photo, const ImageSource& source, const QImage& thumb, QSize thumbSize,
                bool damaged, bool profileUnusable, int width, int height) {
    photo.image = source;
    photo.thumb = thumb;
    photo.damaged = damaged;
    photo.profileUnusable = profileUnusable;
    photo.width = width;
    photo.height = height;
    photo.thumbWidth = thumbSize.width();
    photo.thumbHeight = thumbSize.height();
    setStripSize(photo);
    photo.hasImage = true;
    photo.pending = false;
    photo.preview = QImage();
}

// When it was taken, as the camera says; a photo without that gets its file's time from settleCaptureTime.
void setCapture(PhotoRecord& photo, const std::optional<qint64>& taken, const QString& camera) {
    photo.takenByCamera = taken.has_value();
    photo.taken = taken.value_or(0);
    photo.camera = camera;
}

// The record as loadPhotoFile would have filled it, from a cache row; false when the row cannot be read.
bool fromCache(PhotoRecord& photo, const QString& path, FileIdentity stamp, const CachedThumb& hit,
               double density) {
    const QImage thumb = cachedImage(hit.jpeg);
    if (thumb.isNull()) return false;
    setPicture(photo, ImageSource{path, hit.orientation, 0, stamp}, thumb, thumb.size(), hit.damaged,
               hit.profileUnusable, hit.width, hit.height);
    photo.facesDetected = hit.facesDetected;
    photo.faces = hit.faces;
    if (hit.captureKnown) {
        setCapture(photo, hit.taken, hit.camera);
    } else {
        // A row of an earlier version: the header says it.
        const PictureInfo info = probe(path);
        setCapture(photo, info.taken, info.camera);
    }
    // A screen of density 1 leaves the second picture in the cache: it would only take memory.
    photo.screenThumb = density <= 1 || hit.screenJpeg.isEmpty()
                            ? QImage()
                            : asScreenThumb(cachedImage(hit.screenJpeg), hit.density);
    return true;
}

// A row made for another screen density than this screen's (above 1) is decoded again, for sharp pictures.
bool fitsScreen(const CachedThumb& hit, double density) {
    return density <= 1 || std::abs(hit.density - density) < 0.01;
}

} // namespace

void settleCaptureTime(PhotoRecord& photo) {
    if (!photo.takenByCamera) photo.taken = localClockMs(photo.image.identity.modifiedNs);
}

CacheRow cacheRow(const PhotoRecord& photo, FileIdentity stamp, const QByteArray& jpeg,
                  const QByteArray& screen) {
    CachedThumb row;
    row.captureKnown = true;
    if (photo.takenByCamera) row.taken = photo.taken;
    row.camera = photo.camera;
    row.jpeg = jpeg;
    row.width = photo.width;
    row.height = photo.height;
    row.orientation = photo.image.orientation;
    row.damaged = photo.damaged;
    row.profileUnusable = photo.profileUnusable;
    row.facesDetected = photo.facesDetected;
    row.faces = photo.faces;
    row.screenJpeg = screen;
    row.density = screen.isEmpty() ? 1.0 : photo.screenThumb.devicePixelRatio();
    return {photo.image.file, stamp, row};
}

qint64 thumbCacheLimit(const AppState& state) {
    return static_cast<qint64>(state.settings.ThumbCacheMB) * 1024 * 1024;
}

void rememberThumbnail(const AppState& state, PhotoRecord& photo, ThumbMode mode) {
    const qint64 limit = thumbCacheLimit(state);
    if (state.ThumbCacheFile.isEmpty() || limit <= 0) return;
    ThumbCache cache(state.ThumbCacheFile, limit);
    if (!cache.usable()) return;
    const QByteArray jpeg = settleThumbnail(photo.thumb);
    const QByteArray screen = settleScreenThumbnail(photo.screenThumb);
    cache.store(
        {cacheRow(photo, photo.image.identity, jpeg, screen)},
        cacheMode(mode == ThumbMode::Safe, state.settings.AutoOrient != 0, state.settings.ColorManage != 0));
}

PhotoLoad photoLoad(const AppState& state, ThumbMode mode) {
    const Settings& s = state.settings;
    return {s.AutoOrient != 0,
            s.ColorManage != 0,
            mode,
            s.FaceCrop != 0,
            std::clamp(state.ScreenDensity, 1.0, kMaxScreenDensity),
            state.Pictures == PictureMode::HeadersOnly && s.FaceCrop == 0};
}

QString loadPhotoFile(PhotoRecord& photo, const QString& path, const PhotoLoad& load) {
    // Taken first: a file that changes while it is read then no longer matches, and is not cropped unread.
    const FileIdentity identity = fileIdentity(path);
    const PictureInfo info = probe(path);
    if (!info.ok()) return info.error.isEmpty() ? QStringLiteral("不是可以读取的图片") : info.error;
    const ImageSource source{path, load.autoOrient ? info.orientation : 1, 0, identity};
    setCapture(photo, info.taken, info.camera);
    const bool turned = source.orientation >= 5;
    const int width = turned ? info.size.height() : info.size.width();
    const int height = turned ? info.size.width() : info.size.height();
    int tw = width, th = height;
    ZF_GETZOOM(200, 200, tw, th);
    // A sliver of a photo still gets a side of one pixel, so nothing divides by zero later.
    tw = std::max(1, tw);
    th = std::max(1, th);
    if (load.headersOnly) {
        // What a decode would have measured, without the decode.
        setPicture(photo, source, QImage(), QSize(tw, th), false, false, width, height);
        photo.screenThumb = QImage();
        photo.preview = load.preview && !info.exifThumbnail.isEmpty()
                            ? previewPicture(info.exifThumbnail, source.orientation, QSize(width, height))
                            : QImage();
        photo.facesDetected = false;
        photo.faces.clear();
        return {};
    }
    // For a high-density screen one decode gives both: the screen's picture, and the thumbnail from it.
    const QSize screen = screenThumbSize(QSize(tw, th), QSize(width, height), load.density);
    const Rendered thumb =
        thumbnail(source, screen.isEmpty() ? tw : screen.width(), screen.isEmpty() ? th : screen.height(),
                  load.mode, load.manageColour, load.findFaces);
    if (!thumb.ok()) return thumb.error;
    const QImage small = screen.isEmpty()
                             ? thumb.image
                             : thumb.image.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_RGB888);
    setPicture(photo, source, small, small.size(), thumb.damaged, thumb.profileUnusable, width, height);
    photo.screenThumb = screen.isEmpty() ? QImage() : asScreenThumb(thumb.image, load.density);
    photo.facesDetected = load.findFaces;
    photo.faces = load.findFaces ? photoFaces(thumb.grey, QSize(width, height)) : std::vector<FaceBox>{};
    return {};
}

QStringList albumFiles(const QString& folder) {
    // JPEGs come first, as they always did; the other kinds follow together, by name.
    QStringList others;
    for (const char* pattern : {"*.heic", "*.heif", "*.png", "*.tif", "*.tiff", "*.webp"})
        others += listFiles(folder, QString::fromLatin1(pattern));
    std::sort(others.begin(), others.end(), nameBefore);
    return listFiles(folder, QStringLiteral("*.jpg")) + listFiles(folder, QStringLiteral("*.jpeg")) + others;
}

void ALBUM_RESET(AppState& state, Ui& ui) {
    state.Photos.clear();
    state.AlbumOrientCount = {0, 0, 0};
    state.CurrentPhoto = -1;
    state.SearchHit = -1;
    state.StripColumns = 0;
    state.StripRows = 0;
    state.StripScrollPos = 0;
    for (int id : {command::ChooseTemplates, command::AllocatePhotos, command::StartCropping})
        ui.setCommandEnabled(id, false);
    ui.setStatus(3, QString());
}

int ALBUM_OPEN(AppState& state, Ui& ui, const QString& folderArgument, bool quiet) {
    QString folder = folderArgument;
    if (folder.isEmpty()) {
        // With no album loaded the dialog starts beside the last one: a client's folders are siblings.
        folder = ui.browseFolder(QStringLiteral("选择相册文件夹"),
                                 state.AlbumPath.isEmpty() ? state.remembered.albumFolder : state.AlbumPath);
        if (folder.isEmpty()) return 0;
        if (trimmedFolder(folder) == state.AlbumPath) return 0;
    }
    folder = trimmedFolder(folder);
    const QStringList files = albumFiles(folder);
    if (files.isEmpty()) {
        ui.message(QStringLiteral("所选相册没有照片！"), Icon::Warning);
        return 0;
    }
    // The new album is read beside the open one, which stays as it is until the import has finished: a
    // cancelled import leaves the album, the work and its history untouched.
    const int count = static_cast<int>(files.size());
    std::vector<PhotoRecord> photos(count);
    ui.setStatus(1, QStringLiteral("导入相册，请稍后..."));
    state.CancelOffered = true;
    ui.progress(0, count);
    QElapsedTimer timer;
    timer.start();
    const bool safe = state.settings.SafeImport != 0;
    // In the window the album is usable from the headers; the pictures follow in the background.
    const bool background = state.Pictures == PictureMode::Background;
    PhotoLoad load = photoLoad(state, safe ? ThumbMode::Safe : ThumbMode::Fast);
    // The command line wants no pictures at all: it neither reads the cache nor fills it.
    const bool noPictures = load.headersOnly;
    load.headersOnly = load.headersOnly || background;
    load.preview = background;
    // The pictures of the open album stop coming: the new import takes every core.
    stopPictures(state, ui);
    std::vector<QString> errors(count);
    // Photos whose files have not changed since an earlier import come from the cache, decoded from a
    // small JPEG instead of the photo; the others are decoded (here, or in the background in the window)
    // and join the cache afterwards.
    const qint64 limit = noPictures ? 0 : thumbCacheLimit(state);
    ThumbCache cache(limit > 0 ? state.ThumbCacheFile : QString(), limit);
    const int mode = cacheMode(safe, load.autoOrient, load.manageColour);
    std::vector<FileIdentity> stamps(count);
    std::vector<std::optional<CachedThumb>> hits(count);
    std::vector<QByteArray> fresh(count);
    std::vector<QByteArray> freshScreen(count);
    if (cache.usable()) {
        for (int i = 0; i < count; ++i) {
            const QString path = folder + QLatin1Char('/') + files[i];
            stamps[i] = fileIdentity(path);
            hits[i] = cache.find(path, stamps[i], mode);
            // A row made without looking for faces is decoded again when they are wanted (in the window
            // they are looked for in the background).
            if (hits[i] && load.findFaces && !hits[i]->facesDetected && !background) hits[i].reset();
            if (hits[i] && !fitsScreen(*hits[i], load.density)) hits[i].reset();
            if (i % 256 == 255) ui.processEvents();
        }
    }
    const bool caching = cache.usable();
    // Each worker writes only the records it takes; the window never reads them before the end.
    const bool cancelled = runParallel(
        count, state.JobCount > 0 ? state.JobCount : workerCount(),
        [&](int i) {
            PhotoRecord& photo = photos[i];
            photo.fileName = files[i];
            photo.index = i;
            const QString path = folder + QLatin1Char('/') + files[i];
            if (!hits[i] || !fromCache(photo, path, stamps[i], *hits[i], load.density)) {
                errors[i] = loadPhotoFile(photo, path, load);
                photo.pending = background;
                // The thumbnail becomes the one the cache will give back, so hits and misses look alike.
                if (caching && !photo.thumb.isNull()) {
                    fresh[i] = settleThumbnail(photo.thumb);
                    freshScreen[i] = settleScreenThumbnail(photo.screenThumb);
                }
            }
        },
        ui, [&](int done) { ui.progress(done, count); }, &state.CancelRequested);
    state.CancelOffered = false;
    if (caching) {
        // One transaction for the whole import, on this thread, after the workers are done. Photos that
        // were decoded before a cancel are kept too: the next attempt starts from them.
        std::vector<CacheRow> rows;
        std::vector<QString> used;
        for (int i = 0; i < count; ++i) {
            const PhotoRecord& p = photos[i];
            if (!fresh[i].isEmpty())
                rows.push_back(cacheRow(p, stamps[i], fresh[i], freshScreen[i]));
            else if (hits[i] && p.hasImage && !hits[i]->captureKnown)
                rows.push_back(cacheRow(p, stamps[i], hits[i]->jpeg, hits[i]->screenJpeg));
            else if (hits[i] && p.hasImage)
                used.push_back(p.image.file);
        }
        cache.store(rows, mode, used);
    }
    if (cancelled) {
        ui.hideProgress();
        ui.setStatus(1, importCancelledText());
        // The album stays: its pictures go on coming.
        startPictures(state, ui);
        return 0;
    }
    const qint64 elapsed = timer.elapsed();
    ui.hideProgress();
    for (PhotoRecord& p : photos)
        settleCaptureTime(p);
    // The old work goes: its history cannot be taken back into the new one.
    state.History.reset();
    CLIP_CLEARTEMPLATES(state, ui, true);
    ALBUM_RESET(state, ui);
    state.Photos = std::move(photos);
    state.AlbumPath = folder;
    // The cameras' clocks as they were calibrated for this folder before.
    state.CameraOffsets = readCameraOffsets(state.CameraClockFile, folder);
    state.remembered.albumFolder = QFileInfo(folder).absolutePath();
    state.ProjectPath.clear();
    ui.setCaption(workCaption(state));
    ui.setCommandEnabled(command::ChooseTemplates, true);
    ui.setCommandEnabled(command::OpenPhotoFolder, true);
    ALBUM_INIT(state, ui);
    // The time taken stays in part 1 until a photo is selected.
    ui.setStatus(1, QStringLiteral("用时：") + numberText(static_cast<int>(elapsed)));
    if (!quiet) ui.redraw(View::Strip);
    reportUnreadable(state, ui, files, errors);
    startPictures(state, ui);
    return 1;
}

QStringList unreadableParts(const QStringList& skipped, const QStringList& damaged,
                            const QStringList& profiles) {
    QStringList parts;
    if (!skipped.isEmpty())
        parts << QStringLiteral("有 %1 个文件无法读取，已跳过：\n").arg(skipped.size()) + nameList(skipped);
    if (!damaged.isEmpty())
        parts << QStringLiteral("有 %1 张照片的数据已损坏（照片栏中已标出），裁出的图片可能有灰色区域：\n")
                         .arg(damaged.size()) +
                     nameList(damaged);
    if (!profiles.isEmpty())
        parts << QStringLiteral("有 %1 张照片的颜色配置文件无法使用，将按照片中的原始数值显示和裁切：\n")
                         .arg(profiles.size()) +
                     nameList(profiles);
    return parts;
}

QString importCancelledText() {
    return QStringLiteral("导入相册已取消");
}

void dropAlbumFolder(AppState& state, Ui& ui, const QString& path, const std::function<bool()>& mayDropWork) {
    const QString folder = trimmedFolder(path);
    // These two boxes carry the program's name rather than its title.
    if (!AFXFOLDEREXISTS(folder)) {
        ui.message(QStringLiteral("请拖入一个照片文件夹"), Icon::Information, Buttons::Ok, state.ExeName);
        return;
    }
    if (!state.AlbumPath.isEmpty() &&
        !confirm(ui, QStringLiteral("确信要替换当前工作吗？"), Answer::Cancel, state.ExeName))
        return;
    if (folder != state.AlbumPath && mayDropWork()) ALBUM_OPEN(state, ui, folder, false);
}

void ALBUM_INIT(AppState& state, Ui& ui) {
    auto& photos = state.Photos;
    const auto loadedEnd =
        std::stable_partition(photos.begin(), photos.end(), [](const PhotoRecord& p) { return p.hasImage; });
    photos.erase(loadedEnd, photos.end());
    state.AlbumOrientCount = {0, 0, 0};
    // The workers set each strip size with the thumbnail.
    for (PhotoRecord& p : photos) {
        p.orient = PHOTO_GETTYPE(p.stripWidth, p.stripHeight);
        ++state.AlbumOrientCount[p.orient];
    }
    sortAlbum(state);
    for (int i = 0; i < static_cast<int>(photos.size()); ++i)
        photos[i].index = i;
    ALBUM_UPDATEINFO(state, ui, 0);
}

void ALBUM_UPDATEINFO(const AppState& state, Ui& ui, int mode) {
    if (mode == 0 || mode == 1) {
        QString text;
        if (state.CurrentPhoto >= 0) {
            const PhotoRecord& p = state.Photos[state.CurrentPhoto];
            text = numberText(state.CurrentPhoto + 1) + QString(10, QLatin1Char(' ')) + p.fileName +
                   QStringLiteral("  (") + numberText(p.width) + QStringLiteral(" ×") + numberText(p.height) +
                   QStringLiteral(" )");
        }
        ui.setStatus(1, text);
    }
    if (mode == 0 || mode == 2) {
        const auto& c = state.AlbumOrientCount;
        ui.setStatus(2, QStringLiteral(" 照片数量：") + numberText(static_cast<int>(state.Photos.size())) +
                            QStringLiteral(" (横") + numberText(c[0]) + QStringLiteral(" 竖") +
                            numberText(c[1]) + QStringLiteral(" 方") + numberText(c[2]) + QLatin1Char(')'));
    }
}

} // namespace zanfold
