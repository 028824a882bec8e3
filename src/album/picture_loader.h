#pragma once

#include "album/thumb_cache.h"

#include "album/album_import.h"
#include "core/records.h"

#include <QImage>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zanfold {

// One photo file whose picture or faces are wanted. It stands for the record that was made from the file
// with this identity and orientation: a result for another one is not put into it.
struct PictureJob {
    QString path;
    FileIdentity identity;
    int orientation = 1;
    bool picture = true; // the thumbnails and the damaged mark
    bool faces = false;  // the faces
};

// What a worker made of a job, in the photo's own orientation (no quarter turns of the user applied).
struct PhotoPicture {
    QString path;
    FileIdentity identity;
    int orientation = 1;
    bool picture = false; // thumb, screenThumb, damaged and profileUnusable are set (or error)
    QImage thumb;
    QImage screenThumb;
    bool damaged = false;
    bool profileUnusable = false;
    bool facesDetected = false;
    std::vector<FaceBox> faces;
    int width = 0; // the photo as shown, without the user's turns
    int height = 0;
    QString error; // the file could not be decoded (or no longer is the one the record was made from)
    std::optional<CacheRow> cacheRow; // a fresh decode, as the cache keeps it
};

// Makes pictures and faces on worker threads, in the background: jobs are taken from a queue (the ones
// asked for with prefer() first), results wait in a list for the user-interface thread, which alone puts
// them into records. Every method is called from the user-interface thread.
class PictureLoader {
public:
    PictureLoader(const PhotoLoad& load, int workers, bool caching);
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // Queues jobs. A file already queued keeps its place and gets what the new job adds (faces); one
    // being made or made already is queued again.
    void add(const std::vector<PictureJob>& jobs);
    // Moves the queued jobs of these files to the front, keeping their order.
    void prefer(const std::vector<QString>& paths);
    // Whether a job for the file is queued or being made, or its result waits to be taken.
    bool has(const QString& path) const;
    // The results made since the last call.
    std::vector<PhotoPicture> take();
    // Blocks until a result is there or the time has passed.
    void waitForResult(int milliseconds);
    // Drops the queued jobs and returns when the ones being made are done (their results are kept).
    void stop();

    int done() const;  // results made since the last reset of the counts
    int total() const; // jobs added since then
    bool busy() const; // jobs queued or being made
    bool idle() const; // not busy, and every result taken
    // A new count starts (the indicator shows only the work still to come).
    void resetCounts();

private:
    void work();
    PhotoPicture make(const PictureJob& job) const;

    const PhotoLoad load_;
    const bool caching_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;   // workers: a job was queued, or quit
    std::condition_variable result_; // the user-interface thread: a result, or the workers went idle
    std::deque<PictureJob> queue_;
    QSet<QString> queued_; // the paths in queue_
    std::vector<QString> running_;
    std::vector<PhotoPicture> results_;
    int done_ = 0;
    int total_ = 0;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

} // namespace zanfold
