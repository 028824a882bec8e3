/*
 * Finds faces with dlib's frontal face detector and moves face boxes between picture sizes and
 * rotations. detectFaces copies a greyscale image into dlib's format, runs a detector borrowed
 * from a shared pool and returns the boxes with the most confident first. photoFaces and
 * findPhotoFaces scale those boxes from the grey picture to the photo's pixel size. scaleFaces and
 * turnFaces keep each box's confidence and change only its rectangle.
 */
#include "imaging/faces.h"

#include "imaging/picture.h"

#include <dlib/image_processing/frontal_face_detector.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace zanfold {

QSize faceDetectionSize(QSize size) {
    const int longSide = std::max(size.width(), size.height());
    // Sizes whose long side is within kFaceDetectionSide, and empty sizes, are kept. A longer side
    // becomes exactly kFaceDetectionSide and the other side keeps the ratio, rounded and at least
    // 1: 6000 × 4000 becomes K × 2K/3.
    if (longSide <= kFaceDetectionSide || size.isEmpty()) return size;
    const double k = static_cast<double>(kFaceDetectionSide) / longSide;
    return QSize(std::max(1, qRound(size.width() * k)), std::max(1, qRound(size.height() * k)));
}

namespace {

using Detector = dlib::frontal_face_detector;

// dlib's HOG detector (frontal and half-profile faces) keeps scratch buffers, so each running detection
// needs one of its own. They are kept here for the next detection rather than per thread: MinGW-w64's
// runtime frees a thread's thread_local objects before it destroys them.
class DetectorPool {
public:
    // An idle detector is reused when there is one; a new one is built outside the lock, so
    // building it does not hold up other threads.
    std::unique_ptr<Detector> take() {
        {
            const std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                std::unique_ptr<Detector> detector = std::move(idle_.back());
                idle_.pop_back();
                return detector;
            }
        }
        return std::make_unique<Detector>(dlib::get_frontal_face_detector());
    }
    // Returned detectors stay for a later take, so the pool grows to as many as have run at once.
    void giveBack(std::unique_ptr<Detector> detector) {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(detector));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Detector>> idle_;
};

} // namespace

std::vector<FaceBox> detectFaces(const QImage& grey) {
    // Only an 8-bit grey image is accepted; any other format finds nothing.
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8) return {};
    // One pool for all calls, built on first use; a function-local static is initialised once even
    // across threads.
    static DetectorPool pool;
    dlib::array2d<unsigned char> image(grey.height(), grey.width());
    for (int y = 0; y < grey.height(); ++y)
        std::copy_n(grey.constScanLine(y), grey.width(), &image[y][0]);
    std::vector<dlib::rect_detection> found;
    std::unique_ptr<Detector> detector = pool.take();
    (*detector)(image, found);
    pool.giveBack(std::move(detector));
    std::vector<FaceBox> faces;
    for (const dlib::rect_detection& d : found) {
        const dlib::rectangle& r = d.rect;
        faces.push_back(
            {QRectF(r.left(), r.top(), r.width(), r.height()), static_cast<float>(d.detection_confidence)});
    }
    // Most confident first; the sort is stable, so equal confidences keep dlib's order.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const FaceBox& a, const FaceBox& b) { return a.confidence > b.confidence; });
    return faces;
}

std::vector<FaceBox> photoFaces(const QImage& grey, QSize photo) {
    return scaleFaces(detectFaces(grey), grey.size(), photo);
}

bool findPhotoFaces(PhotoRecord& photo) {
    // Faces already looked for are not looked for again, even when none were found.
    if (photo.facesDetected) return true;
    // The smallest thumbnail: only the grey picture is wanted.
    const Rendered picture = thumbnail(photo.image, 1, 1, ThumbMode::Fast, false, true);
    // Returning false leaves facesDetected unset, so a later call tries again.
    if (!picture.ok() || picture.grey.isNull()) return false;
    photo.faces = photoFaces(picture.grey, QSize(photo.width, photo.height));
    photo.facesDetected = true;
    return true;
}

std::vector<FaceBox> scaleFaces(const std::vector<FaceBox>& faces, QSize from, QSize to) {
    // An empty source size gives no scale, so the result is empty.
    if (from.isEmpty()) return {};
    const double kx = static_cast<double>(to.width()) / from.width();
    const double ky = static_cast<double>(to.height()) / from.height();
    std::vector<FaceBox> out;
    for (const FaceBox& f : faces) {
        const QRectF& r = f.rect;
        // Each axis scales on its own: from 500 × 400 to 1000 × 1200, a box at (10, 20) sized 30 ×
        // 40 becomes (20, 60) sized 60 × 120.
        out.push_back({QRectF(r.x() * kx, r.y() * ky, r.width() * kx, r.height() * ky), f.confidence});
    }
    return out;
}

std::vector<FaceBox> turnFaces(const std::vector<FaceBox>& faces, QSize size, int quarterTurns) {
    const double w = size.width(), h = size.height();
    std::vector<FaceBox> out;
    for (const FaceBox& f : faces) {
        const QRectF& r = f.rect;
        QRectF t = r;
        // The turn count is reduced to 0..3, so -1 turns as 3 and 4 as 0; size is the picture's
        // size before turning.
        switch (((quarterTurns % 4) + 4) % 4) {
        case 1: // the top edge becomes the left edge
            t = QRectF(r.y(), w - r.right(), r.height(), r.width());
            break;
        case 2:
            // Half a turn mirrors both axes: in a 100 × 80 picture, a box from x 10 to 30 lands at
            // x 70 to 90.
            t = QRectF(w - r.right(), h - r.bottom(), r.width(), r.height());
            break;
        case 3:
            // The bottom edge becomes the left edge, measured from the picture's height.
            t = QRectF(h - r.bottom(), r.x(), r.height(), r.width());
            break;
        default:
            break;
        }
        out.push_back({t, f.confidence});
    }
    return out;
}

} // namespace zanfold
