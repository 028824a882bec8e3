/*
 * Runs a pool of worker threads that make photos' thumbnails and faces. Under one mutex the
 * user-interface thread queues jobs, reorders them and takes results. Each worker moves a job from
 * queue_ to running_, makes it outside the lock and puts the result into results_. queued_ mirrors
 * the paths in queue_, so a path is queued at most once. wake_ tells workers of new jobs or of
 * quitting, result_ tells the user-interface thread of a finished job, and done_ and total_ count
 * jobs for the progress indicator.
 */
#include "album/picture_loader.h"

#include "album/thumb_cache.h"
#include "core/thread_priority.h"
#include "imaging/faces.h"
#include "imaging/picture.h"
#include "imaging/regular_file.h"

#include <algorithm>
#include <chrono>

namespace zanfold {

namespace {

QString changedText() {
    return QStringLiteral("照片文件在导入后已被改动，请重新载入");
}

} // namespace

PictureLoader::PictureLoader(const PhotoLoad& load, int workers, bool caching)
    : load_(load), caching_(caching) {
    // There is at least one worker, even when workers is zero or negative.
    for (int t = 0; t < std::max(1, workers); ++t) {
        threads_.emplace_back([this] {
            // Below the window's priority, so it stays quick while every core makes pictures.
            lowerThisThreadPriority();
            work();
        });
    }
}

PictureLoader::~PictureLoader() {
    {
        std::lock_guard lock(mutex_);
        // Clearing the queue leaves workers nothing to take; the joins wait for the jobs being
        // made to finish.
        quit_ = true;
        queue_.clear();
        queued_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void PictureLoader::add(const std::vector<PictureJob>& jobs) {
    {
        std::lock_guard lock(mutex_);
        for (const PictureJob& job : jobs) {
            if (queued_.contains(job.path)) {
                // The queued job keeps its own identity and orientation; only the wanted parts are
                // added, and total_ is not counted again.
                const auto queued = std::find_if(queue_.begin(), queue_.end(),
                                                 [&](const PictureJob& q) { return q.path == job.path; });
                queued->picture = queued->picture || job.picture;
                queued->faces = queued->faces || job.faces;
                continue;
            }
            queue_.push_back(job);
            queued_.insert(job.path);
            ++total_;
        }
    }
    wake_.notify_all();
}

void PictureLoader::prefer(const std::vector<QString>& paths) {
    const QSet<QString> wanted(paths.begin(), paths.end());
    std::lock_guard lock(mutex_);
    // stable_partition also keeps the order among the jobs that stay behind.
    std::stable_partition(queue_.begin(), queue_.end(),
                          [&](const PictureJob& q) { return wanted.contains(q.path); });
}

bool PictureLoader::has(const QString& path) const {
    std::lock_guard lock(mutex_);
    return queued_.contains(path) || std::find(running_.begin(), running_.end(), path) != running_.end() ||
           std::any_of(results_.begin(), results_.end(),
                       [&](const PhotoPicture& r) { return r.path == path; });
}

std::vector<PhotoPicture> PictureLoader::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(results_, {});
}

void PictureLoader::waitForResult(int milliseconds) {
    std::unique_lock lock(mutex_);
    result_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                     [&] { return !results_.empty() || (queue_.empty() && running_.empty()); });
}

void PictureLoader::stop() {
    std::unique_lock lock(mutex_);
    // The dropped jobs leave the total, so done and total still match once the running ones
    // finish.
    total_ -= static_cast<int>(queue_.size());
    queue_.clear();
    queued_.clear();
    // Each worker signals result_ after each job, which is what ends this wait.
    result_.wait(lock, [&] { return running_.empty(); });
}

int PictureLoader::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

int PictureLoader::total() const {
    std::lock_guard lock(mutex_);
    return total_;
}

bool PictureLoader::busy() const {
    std::lock_guard lock(mutex_);
    return !queue_.empty() || !running_.empty();
}

bool PictureLoader::idle() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && running_.empty() && results_.empty();
}

void PictureLoader::resetCounts() {
    std::lock_guard lock(mutex_);
    // With 50 counted and 20 done, the count becomes 0 of 30.
    total_ -= done_;
    done_ = 0;
}

void PictureLoader::work() {
    while (true) {
        PictureJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
            // quit_ is tested first, so a worker woken to quit never takes another job.
            if (quit_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            queued_.remove(job.path);
            running_.push_back(job.path);
        }
        // Made outside the lock, so other workers and the user-interface thread are not held up
        // while the file is decoded.
        PhotoPicture made = make(job);
        {
            std::lock_guard lock(mutex_);
            running_.erase(std::find(running_.begin(), running_.end(), job.path));
            results_.push_back(std::move(made));
            ++done_;
        }
        result_.notify_all();
    }
}

PhotoPicture PictureLoader::make(const PictureJob& job) const {
    PhotoPicture made;
    made.path = job.path;
    made.identity = job.identity;
    made.orientation = job.orientation;
    if (job.picture) {
        PhotoRecord photo;
        PhotoLoad load = load_;
        load.findFaces = job.faces;
        load.headersOnly = false;
        made.picture = true;
        made.error = loadPhotoFile(photo, job.path, load);
        // A file whose identity or orientation differs from the job's is no longer the one the
        // record stands for, so it gives an error instead of a picture.
        if (made.error.isEmpty() &&
            (photo.image.identity != job.identity || photo.image.orientation != job.orientation))
            made.error = changedText();
        if (!made.error.isEmpty()) return made;
        made.thumb = photo.thumb;
        made.screenThumb = photo.screenThumb;
        made.damaged = photo.damaged;
        made.profileUnusable = photo.profileUnusable;
        made.width = photo.width;
        made.height = photo.height;
        made.facesDetected = photo.facesDetected;
        made.faces = photo.faces;
        if (caching_) {
            // The thumbnails become the ones the cache will give back, so hits and misses look alike.
            const QByteArray jpeg = settleThumbnail(made.thumb);
            const QByteArray screen = settleScreenThumbnail(made.screenThumb);
            made.cacheRow = cacheRow(photo, job.identity, jpeg, screen);
        }
        return made;
    }
    if (job.faces && !made.facesDetected) {
        if (fileIdentity(job.path) != job.identity) {
            made.error = changedText();
            return made;
        }
        // The smallest thumbnail: only the grey picture is wanted.
        const Rendered grey = thumbnail(ImageSource{job.path, job.orientation, 0, job.identity}, 1, 1,
                                        ThumbMode::Fast, false, true);
        if (!grey.ok() || grey.grey.isNull()) {
            made.error = grey.error.isEmpty() ? QStringLiteral("不是可以读取的图片") : grey.error;
            return made;
        }
        const PictureInfo info = probe(job.path);
        // Orientations 5 and above count as turned a quarter, so width and height swap: a 4000 x
        // 3000 file with orientation 6 gives 3000 x 4000.
        const bool turned = job.orientation >= 5;
        const QSize size = turned ? info.size.transposed() : info.size;
        made.width = size.width();
        made.height = size.height();
        made.faces = photoFaces(grey.grey, size);
        made.facesDetected = true;
    }
    // A job asking for neither picture nor faces returns only its path, identity and orientation.
    return made;
}

} // namespace zanfold
