/*
 * Decodes the album's photos in the background and hands the results back to the records on the
 * user-interface thread. A lazily made BackgroundPictures holds the loader, the cache rows
 * gathered from results and the names of photos that failed, were damaged or had unusable
 * profiles. Callers queue work (startPictures, wantFaces, waitForPictures), deliverPictures moves
 * arrived results into the work's and the history's records, and when a stage ends its rows go to
 * the thumbnail cache and a report is marked due for reportPictures. stopPictures delivers what
 * already arrived before dropping the background state.
 */
#include "album/album_pictures.h"

#include "core/text.h"
#include "core/worker_pool.h"
#include "crop/face_crop.h"
#include "imaging/faces.h"
#include "imaging/orientation.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace zanfold {

namespace {

// Made on first use and kept until stopPictures, so the loader's settings are those in force when
// it was made. The loader always decodes full pictures (headersOnly off). Cache rows are gathered
// only when a cache file is named and its bound is above zero.
BackgroundPictures& background(AppState& state) {
    if (!state.Background) {
        auto made = std::make_shared<BackgroundPictures>();
        const Settings& s = state.settings;
        const bool safe = s.SafeImport != 0;
        PhotoLoad load = photoLoad(state, safe ? ThumbMode::Safe : ThumbMode::Fast);
        load.headersOnly = false;
        made->cacheFile = state.ThumbCacheFile;
        made->cacheLimit = thumbCacheLimit(state);
        made->cacheMode = cacheMode(safe, load.autoOrient, load.manageColour);
        const bool caching = !made->cacheFile.isEmpty() && made->cacheLimit > 0;
        made->loader = std::make_unique<PictureLoader>(
            load, state.JobCount > 0 ? state.JobCount : workerCount(), caching);
        state.Background = std::move(made);
    }
    return *state.Background;
}

// Faces are asked for only when wanted and not yet found, so a record with known faces never has
// them searched again.
PictureJob jobFor(const PhotoRecord& p, bool faces) {
    return {p.image.file, p.image.identity, p.image.orientation, p.pending, faces && !p.facesDetected};
}

// An arrived result with its pictures turned by each number of quarter turns once, so every record that
// receives it (the work's and the history's) holds the very same images.
struct Arrived {
    PhotoPicture made;
    std::array<QImage, 4> thumbs{};
    std::array<QImage, 4> screens{};

    // `turns` must be 0 to 3. Each turn count is rotated at most once per result; a null slot
    // means not yet made.
    const QImage& thumb(int turns) {
        if (thumbs[turns].isNull()) thumbs[turns] = rotateQuarters(made.thumb, turns);
        return thumbs[turns];
    }
    // A result without a screen thumbnail stays null for every turn count. The rotated copy keeps
    // the source's device pixel ratio so it draws at the same size.
    const QImage& screen(int turns) {
        if (screens[turns].isNull() && !made.screenThumb.isNull()) {
            screens[turns] = rotateQuarters(made.screenThumb, turns);
            screens[turns].setDevicePixelRatio(made.screenThumb.devicePixelRatio());
        }
        return screens[turns];
    }
};

// Puts the result into a record made from the same file as it was then; true when the record changed.
bool fill(PhotoRecord& p, Arrived& a) {
    // A result for a file that was replaced, changed on disk or turned since the job was queued is
    // ignored, so stale pictures never land on a record.
    const PhotoPicture& made = a.made;
    if (p.image.file != made.path || p.image.identity != made.identity ||
        p.image.orientation != made.orientation)
        return false;
    const int turns = p.image.quarterTurns;
    bool changed = false;
    // The picture is taken only while the record still waits for one, so a second result for the
    // same file cannot overwrite it.
    if (made.picture && p.pending) {
        p.pending = false;
        p.preview = QImage();
        if (made.error.isEmpty()) {
            p.thumb = a.thumb(turns);
            // The header gave the sizes; a picture of another size would misplace every crop on it.
            if (p.thumb.size() != QSize(p.thumbWidth, p.thumbHeight))
                p.thumb = p.thumb.scaled(p.thumbWidth, p.thumbHeight, Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
            // The screen thumbnail may be null when the loader made none.
            p.screenThumb = a.screen(turns);
            p.damaged = made.damaged;
            p.profileUnusable = made.profileUnusable;
        } else {
            // Marked in the strip; its positions fail in the batch, with the reason.
            p.damaged = true;
        }
        changed = true;
    }
    // A file that cannot be read has no faces to find: nothing waits for them forever.
    if ((made.facesDetected || !made.error.isEmpty()) && !p.facesDetected) {
        // Faces are turned into the record's quarter turns, measured against the unturned picture
        // size. On a read error the list is presumably empty but the record is still marked as
        // searched.
        p.faces = turnFaces(made.faces, QSize(made.width, made.height), turns);
        p.facesDetected = true;
        changed = true;
    }
    return changed;
}

// The rows are dropped even when the cache cannot be opened, so they never pile up across stages.
void keepInCache(BackgroundPictures& bg) {
    if (bg.rows.empty()) return;
    ThumbCache cache(bg.cacheFile, bg.cacheLimit);
    if (cache.usable()) cache.store(bg.rows, bg.cacheMode);
    bg.rows.clear();
}

// Results without a picture (faces only) are not reported. Each photo lands in one list at most: a
// read error ranks above damage, and damage above an unusable profile.
void note(BackgroundPictures& bg, const PhotoPicture& made, const QString& name) {
    if (!made.picture) return;
    if (!made.error.isEmpty())
        bg.failed << name + QStringLiteral("：") + made.error;
    else if (made.damaged)
        bg.damaged << name;
    else if (made.profileUnusable)
        bg.profiles << name;
}

} // namespace

void startPictures(AppState& state, Ui& ui) {
    std::vector<PictureJob> jobs;
    const bool faces = state.settings.FaceCrop != 0;
    for (const PhotoRecord& p : state.Photos)
        if (p.pending || (faces && !p.facesDetected)) jobs.push_back(jobFor(p, faces));
    if (jobs.empty()) return;
    BackgroundPictures& bg = background(state);
    // The photos the strip shows first come first: in the album's order.
    bg.loader->add(jobs);
    // The counts span everything queued since the last reset, not only this batch.
    ui.backgroundProgress(bg.loader->done(), bg.loader->total());
}

void stopPictures(AppState& state, Ui& ui) {
    if (!state.Background) return;
    state.Background->loader->stop();
    // Results that finished before the stop are still delivered and their cache rows kept before
    // the background state is released.
    deliverPictures(state, ui);
    keepInCache(*state.Background);
    state.Background.reset();
    ui.backgroundProgress(0, 0);
}

void preferShownPictures(AppState& state) {
    if (!state.Background) return;
    const int count = static_cast<int>(state.Photos.size());
    // The cells shown start at columns × scroll rows; e.g. 4 columns scrolled 3 rows with 16 cells
    // gives photos 12 to 27, clamped to the album.
    const int first = state.StripColumns * state.StripScrollPos;
    std::vector<QString> paths;
    for (int i = std::max(0, first); i < std::min(count, first + state.StripCells); ++i)
        if (state.Photos[i].pending) paths.push_back(state.Photos[i].image.file);
    if (!paths.empty()) state.Background->loader->prefer(paths);
}

bool picturesRunning(const AppState& state) {
    return state.Background && !state.Background->loader->idle();
}

int deliverPictures(AppState& state, Ui& ui) {
    if (!state.Background) return 0;
    BackgroundPictures& bg = *state.Background;
    std::vector<PhotoPicture> results = bg.loader->take();
    if (!results.empty()) {
        // Path to index in the work; if two records share a path, the later one wins.
        QHash<QString, int> place;
        for (int i = 0; i < static_cast<int>(state.Photos.size()); ++i)
            place.insert(state.Photos[i].image.file, i);
        // Every result once, even two of one file (its picture, then its faces).
        std::vector<Arrived> arrived;
        arrived.reserve(results.size());
        QMultiHash<QString, size_t> byPath;
        bool canvas = false;
        for (PhotoPicture& made : results) {
            // Cache rows are gathered even for results whose record is gone, so the cache still
            // benefits.
            if (made.cacheRow) bg.rows.push_back(*made.cacheRow);
            const QString path = made.path;
            byPath.insert(path, arrived.size());
            Arrived& a = arrived.emplace_back(Arrived{std::move(made)});
            const auto at = place.constFind(path);
            if (at == place.constEnd()) continue;
            PhotoRecord& p = state.Photos[*at];
            // Only a result that changed the work's record is counted, redrawn and noted.
            if (!fill(p, a)) continue;
            note(bg, a.made, p.fileName);
            ui.redrawStripPhoto(*at);
            // Only photos placed on the canvas (use count above zero) force a canvas redraw, done
            // once after the loop.
            canvas = canvas || p.useCount > 0;
        }
        // History records are matched by path through every result for it, sharing the same
        // rotated images.
        state.History.fillPhotos([&](PhotoRecord& p) {
            for (auto k = byPath.constFind(p.image.file); k != byPath.constEnd() && k.key() == p.image.file;
                 ++k)
                fill(p, arrived[*k]);
        });
        if (canvas) ui.redraw(View::Canvas);
    }
    // While the loader is busy the progress is refreshed; once idle after doing work, the stage
    // closes exactly once because the counts are reset to zero.
    if (bg.loader->busy()) {
        ui.backgroundProgress(bg.loader->done(), bg.loader->total());
    } else if (bg.loader->idle() && bg.loader->done() > 0) {
        // The stage has ended: the next request counts from zero.
        bg.loader->resetCounts();
        keepInCache(bg);
        ui.backgroundProgress(0, 0);
        // Set only at a stage's end, so reportPictures shows one message per stage, not one per
        // batch.
        bg.reportDue = !bg.damaged.isEmpty() || !bg.profiles.isEmpty() || !bg.failed.isEmpty();
    }
    return static_cast<int>(results.size());
}

// Blocks, while still processing events, until every listed photo has its picture (and faces when
// `faces`) or the user cancels; true unless cancelled.
bool waitForPictures(AppState& state, Ui& ui, const std::vector<int>& photos, bool faces) {
    auto missing = [&](const PhotoRecord& p) { return p.pending || (faces && !p.facesDetected); };
    std::vector<int> wanted;
    for (int i : photos)
        if (missing(state.Photos[i])) wanted.push_back(i);
    if (wanted.empty()) return true;
    BackgroundPictures& bg = background(state);
    const int count = static_cast<int>(wanted.size());
    ui.setStatus(1, faces ? QStringLiteral("查找人脸，请稍后...") : QStringLiteral("读取照片，请稍后..."));
    // Lets the user interface offer cancelling while the loop runs; it is withdrawn after the loop
    // whichever way it ends.
    state.CancelOffered = true;
    ui.progress(0, count);
    bool cancelled = false;
    bool asked = false;
    while (true) {
        deliverPictures(state, ui);
        int left = 0;
        for (int i : wanted)
            if (missing(state.Photos[i])) ++left;
        ui.progress(count - left, count);
        if (left == 0) break;
        if (state.CancelRequested.requested()) {
            cancelled = true;
            break;
        }
        // Asked for first, and again whenever the loader has nothing left (it was stopped, or a record was
        // read anew meanwhile): whatever is still missing is neither queued nor being made then.
        if (!asked || !bg.loader->busy()) {
            asked = true;
            std::vector<PictureJob> jobs;
            std::vector<QString> paths;
            for (int i : wanted) {
                const PhotoRecord& p = state.Photos[i];
                if (!missing(p)) continue;
                paths.push_back(p.image.file);
                // Jobs already held by the loader are not queued twice; every missing path is
                // still preferred so it moves to the front.
                if (!bg.loader->has(p.image.file)) jobs.push_back(jobFor(p, faces));
            }
            bg.loader->add(jobs);
            bg.loader->prefer(paths);
        }
        ui.processEvents();
        // Sleeps until a result arrives or 20 passes, so cancel requests and events are checked
        // often.
        bg.loader->waitForResult(20);
    }
    state.CancelOffered = false;
    ui.hideProgress();
    ui.setStatus(1, QString());
    return !cancelled;
}

void allocateWithFaces(AppState& state, Ui& ui, const std::function<void()>& allocate) {
    // An engaged PlacedSlots makes `allocate` record each slot it fills; it is moved out and reset
    // right after, so later allocations record nothing.
    state.PlacedSlots.emplace();
    allocate();
    const std::vector<int> filled = std::move(*state.PlacedSlots);
    state.PlacedSlots.reset();
    if (state.settings.FaceCrop == 0) return;
    // A position filled with a photo whose faces were not known yet has its plain initial crop.
    std::vector<int> placed, photos;
    for (int g : filled) {
        const SlotRecord& s = state.Slots[g];
        if (s.photo < 0 || state.Photos[s.photo].facesDetected) continue;
        placed.push_back(g);
        photos.push_back(s.photo);
    }
    if (placed.empty()) return;
    // Cancelling leaves some photos without faces; those slots keep their plain crop because their
    // face list stays empty.
    const bool found = waitForPictures(state, ui, photos, true);
    for (int g : placed) {
        SlotRecord& s = state.Slots[g];
        const PhotoRecord& p = state.Photos[s.photo];
        // Crops the user set by hand are never moved. Only the crop's position changes; its size
        // stays as allocated.
        if (s.handSet || p.faces.empty()) continue;
        const CropRect c = placedForFaces({s.cropX, s.cropY, s.cropWidth, s.cropHeight}, p);
        s.cropX = c.x;
        s.cropY = c.y;
    }
    ui.redraw(View::Canvas);
    if (!found) ui.setStatus(1, QStringLiteral("已停止查找人脸：部分位置未按人脸放置"));
}

// Queues a face search for every photo not yet searched, without waiting; pictures already decoded
// are not decoded again for the picture itself.
void wantFaces(AppState& state, Ui& ui) {
    if (state.settings.FaceCrop == 0) return;
    std::vector<PictureJob> jobs;
    for (const PhotoRecord& p : state.Photos)
        if (!p.facesDetected) jobs.push_back(jobFor(p, true));
    if (jobs.empty()) return;
    BackgroundPictures& bg = background(state);
    bg.loader->add(jobs);
    ui.backgroundProgress(bg.loader->done(), bg.loader->total());
}

void reportPictures(AppState& state, Ui& ui) {
    // Shows nothing unless deliverPictures marked a stage's end with something to report; the flag
    // and lists are cleared so each name is reported once.
    if (!state.Background || !state.Background->reportDue) return;
    BackgroundPictures& bg = *state.Background;
    bg.reportDue = false;
    QStringList parts;
    if (!bg.failed.isEmpty())
        parts << QStringLiteral("有 %1 张照片无法读取（照片栏中已标为损坏），裁图时将不能裁出：\n")
                         .arg(bg.failed.size()) +
                     nameList(bg.failed);
    // No skipped files are passed here; only decode-time damage and profile problems are added
    // after the unreadable ones.
    parts << unreadableParts({}, bg.damaged, bg.profiles);
    bg.failed.clear();
    bg.damaged.clear();
    bg.profiles.clear();
    ui.message(parts.join(QStringLiteral("\n\n")), Icon::Warning);
}

} // namespace zanfold
