#include "album/album_import.h"
#include "album/album_pictures.h"
#include "album/photo_ops.h"
#include "album/thumb_cache.h"
#include "support/jpeg_maker.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "support/work_fixture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <numeric>

namespace zanfold {
namespace {

using test::RecordingUi;
using test::TempDir;

// Over an album of every shape import meets (see writeMixedAlbum).
class BackgroundPictures : public ::testing::Test {
protected:
    TempDir dir;
    QString album;

    void SetUp() override { album = test::writeMixedAlbum(dir, QStringLiteral("trip")); }

    // A state that imported the album: the pictures at once, or from the headers with the pictures left to
    // the background (not yet delivered: a test delivers them when it wants).
    struct Work {
        AppState state;
        RecordingUi ui;
    };
    std::unique_ptr<Work> imported(PictureMode mode, const QString& cache = {}) {
        auto w = std::make_unique<Work>();
        test::setCanvasArea(w->state);
        w->state.Pictures = mode;
        w->state.ThumbCacheFile = cache;
        EXPECT_EQ(ALBUM_OPEN(w->state, w->ui, album, true), 1);
        return w;
    }
    static bool settle(Work& w) {
        std::vector<int> all(w.state.Photos.size());
        std::iota(all.begin(), all.end(), 0);
        return waitForPictures(w.state, w.ui, all, false);
    }
    static int indexOf(const AppState& state, const QString& name) {
        for (int i = 0; i < static_cast<int>(state.Photos.size()); ++i)
            if (state.Photos[i].fileName == name) return i;
        return -1;
    }
};

void expectSamePictures(const AppState& got, const AppState& want) {
    ASSERT_EQ(got.Photos.size(), want.Photos.size());
    for (size_t i = 0; i < want.Photos.size(); ++i) {
        const PhotoRecord& g = got.Photos[i];
        const PhotoRecord& w = want.Photos[i];
        const std::string name = w.fileName.toStdString();
        EXPECT_EQ(g.fileName, w.fileName);
        EXPECT_FALSE(g.pending) << name;
        EXPECT_EQ(QSize(g.width, g.height), QSize(w.width, w.height)) << name;
        EXPECT_EQ(QSize(g.thumbWidth, g.thumbHeight), QSize(w.thumbWidth, w.thumbHeight)) << name;
        EXPECT_EQ(g.thumb, w.thumb) << name;
        EXPECT_EQ(g.damaged, w.damaged) << name;
        EXPECT_EQ(g.profileUnusable, w.profileUnusable) << name;
        EXPECT_EQ(g.orient, w.orient) << name;
    }
}

// Right after the import every photo has the sizes and the place it will keep; the pictures and the damaged
// mark arrive later and are then those of an import that decoded everything at once.
TEST_F(BackgroundPictures, ArriveAsAFullImportWouldHaveMadeThem) {
    const auto full = imported(PictureMode::AtOnce);
    const auto work = imported(PictureMode::Background);
    ASSERT_EQ(work->state.Photos.size(), full->state.Photos.size());
    for (size_t i = 0; i < full->state.Photos.size(); ++i) {
        const PhotoRecord& p = work->state.Photos[i];
        EXPECT_TRUE(p.pending) << p.fileName.toStdString();
        EXPECT_TRUE(p.thumb.isNull());
        EXPECT_EQ(p.fileName, full->state.Photos[i].fileName);
        EXPECT_EQ(QSize(p.thumbWidth, p.thumbHeight),
                  QSize(full->state.Photos[i].thumbWidth, full->state.Photos[i].thumbHeight));
    }
    EXPECT_TRUE(picturesRunning(work->state));
    ASSERT_TRUE(settle(*work));
    expectSamePictures(work->state, full->state);
    EXPECT_FALSE(work->state.History.changed());
    EXPECT_FALSE(work->state.History.canUndo());
    // The damaged photo is told once the stage has ended, as after a full import.
    deliverPictures(work->state, work->ui);
    reportPictures(work->state, work->ui);
    ASSERT_EQ(work->ui.messages.size(), 1u);
    EXPECT_TRUE(work->ui.messages[0].text.contains(QStringLiteral("a-cut.jpg")));
    EXPECT_FALSE(picturesRunning(work->state));
}

// What the user did before a picture arrived stays, and the picture fits it: a photo turned gets the turned
// picture, a photo deleted and brought back by undo gets its picture too; a drag open while pictures arrive
// records only the drag. Arriving pictures are never a step of their own.
TEST_F(BackgroundPictures, FitWhatTheUserDidBeforeTheyArrived) {
    const auto full = imported(PictureMode::AtOnce);
    const auto work = imported(PictureMode::Background);
    for (auto* w : {full.get(), work.get()}) {
        AppState& state = w->state;
        state.CurrentPhoto = indexOf(state, QStringLiteral("c-wide.jpg"));
        state.History.record(state, QStringLiteral("旋转"), [&] { PHOTO_ROTATE(state, w->ui, 1); });
        state.CurrentPhoto = indexOf(state, QStringLiteral("d-tall.jpg"));
        w->ui.answers.push_back(Answer::Ok);
        state.History.record(state, QStringLiteral("删除"), [&] { PHOTO_DELETE(state, w->ui); });
        ASSERT_EQ(indexOf(state, QStringLiteral("d-tall.jpg")), -1);
    }
    AppState& state = work->state;
    state.History.begin(state, QStringLiteral("移动照片"));
    ASSERT_TRUE(settle(*work));
    state.History.commit(state);
    EXPECT_EQ(state.History.steps(), 2);
    expectSamePictures(state, full->state);
    for (auto* w : {full.get(), work.get()})
        ASSERT_TRUE(w->state.History.undo(w->state));
    ASSERT_NE(indexOf(state, QStringLiteral("d-tall.jpg")), -1);
    // Its picture reached the step's record, or is made now.
    ASSERT_TRUE(settle(*work));
    expectSamePictures(state, full->state);
    for (auto* w : {full.get(), work.get()})
        ASSERT_TRUE(w->state.History.undo(w->state));
    expectSamePictures(state, full->state);
}

// A camera's embedded thumbnail stands in for the picture until it arrives: upright, cut to the photo's
// shape (cameras add black bars), and close to the real one.
TEST_F(BackgroundPictures, TheCamerasThumbnailStandsInUntilThePictureArrives) {
    // A 3:2 photo stored on its side, with a 160 x 120 thumbnail that has bars above and below.
    QImage bars(160, 120, QImage::Format_RGB888);
    bars.fill(Qt::black);
    QPainter paint(&bars);
    paint.drawImage(QRect(0, 7, 160, 107), test::quadrantImage(900, 600));
    paint.end();
    test::JpegOptions camera;
    camera.exifOrientation = 6;
    camera.exifThumbnail = test::makeJpeg(bars);
    dir.write(QStringLiteral("trip/e-camera.jpg"), test::makeJpeg(test::quadrantImage(900, 600), camera));
    const auto work = imported(PictureMode::Background);
    const int i = indexOf(work->state, QStringLiteral("e-camera.jpg"));
    const QImage preview = work->state.Photos[i].preview;
    EXPECT_EQ(preview.size(), QSize(107, 160));
    EXPECT_TRUE(work->state.Photos[indexOf(work->state, QStringLiteral("c-wide.jpg"))].preview.isNull());
    ASSERT_TRUE(settle(*work));
    const PhotoRecord& p = work->state.Photos[i];
    EXPECT_TRUE(p.preview.isNull());
    const QImage shown = preview.scaled(p.thumb.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
    EXPECT_LT(test::meanAbsDiff(shown, p.thumb), 25);
    // The window's import alone makes previews: the command line reads no more than it needs.
    const auto headers = imported(PictureMode::HeadersOnly);
    EXPECT_TRUE(headers->state.Photos[i].preview.isNull());
}

// A photo read again (it was edited) before its picture arrived keeps the picture of the file as it is now:
// the picture of the file as it was, made in the background, does not replace it.
TEST_F(BackgroundPictures, APhotoReadAgainKeepsItsNewPicture) {
    const auto work = imported(PictureMode::Background);
    dir.write(QStringLiteral("trip/c-wide.jpg"), test::makeJpeg(test::checkerImage(1200, 700, 50)));
    work->state.CurrentPhoto = indexOf(work->state, QStringLiteral("c-wide.jpg"));
    PHOTO_SAFELOAD(work->state, work->ui);
    ASSERT_TRUE(settle(*work));
    const auto now = imported(PictureMode::AtOnce);
    const PhotoRecord& p = work->state.Photos[indexOf(work->state, QStringLiteral("c-wide.jpg"))];
    const PhotoRecord& want = now->state.Photos[indexOf(now->state, QStringLiteral("c-wide.jpg"))];
    EXPECT_FALSE(p.damaged);
    // Read again every pixel is decoded (an import decodes at a DCT scale): close, not equal. The old
    // gradient would be far off the checkerboard.
    EXPECT_LT(test::meanAbsDiff(p.thumb, want.thumb), 10);
}

// A file replaced between the header and the picture is not shown with the other picture: the photo is
// marked damaged and named, and nothing waits for it forever.
TEST_F(BackgroundPictures, AFileChangedMeanwhileIsMarkedAndNamed) {
    const auto work = imported(PictureMode::Background);
    // Stopped, and its picture taken back if it came already: the photo waits for it when the file changes.
    stopPictures(work->state, work->ui);
    PhotoRecord& before = work->state.Photos[indexOf(work->state, QStringLiteral("c-wide.jpg"))];
    before.pending = true;
    before.thumb = QImage();
    dir.write(QStringLiteral("trip/c-wide.jpg"), test::makeJpeg(test::checkerImage(300, 300, 10)));
    ASSERT_TRUE(settle(*work));
    const PhotoRecord& p = work->state.Photos[indexOf(work->state, QStringLiteral("c-wide.jpg"))];
    EXPECT_FALSE(p.pending);
    EXPECT_TRUE(p.damaged);
    EXPECT_TRUE(p.thumb.isNull());
    deliverPictures(work->state, work->ui);
    reportPictures(work->state, work->ui);
    ASSERT_EQ(work->ui.messages.size(), 1u);
    EXPECT_TRUE(work->ui.messages[0].text.contains(QStringLiteral("c-wide.jpg：照片文件在导入后已被改动")))
        << work->ui.messages[0].text.toStdString();
    // Its faces are not waited for forever either (an allocation with faces would).
    EXPECT_TRUE(
        waitForPictures(work->state, work->ui, {indexOf(work->state, QStringLiteral("c-wide.jpg"))}, true));
}

// The pictures made in the background join the cache: the next import of the album has them at once.
TEST_F(BackgroundPictures, JoinTheCacheForTheNextImport) {
    const QString cache = dir.file(QStringLiteral("cache/thumbnails.sqlite"));
    const auto first = imported(PictureMode::Background, cache);
    ASSERT_TRUE(settle(*first));
    deliverPictures(first->state, first->ui);
    const auto again = imported(PictureMode::Background, cache);
    for (const PhotoRecord& p : again->state.Photos) {
        EXPECT_FALSE(p.pending) << p.fileName.toStdString();
        EXPECT_FALSE(p.thumb.isNull());
    }
    EXPECT_FALSE(picturesRunning(again->state));
    expectSamePictures(again->state, first->state);
}

// A new import stops the pictures of the album before it; a photo whose picture never came is asked for
// again when something needs it.
TEST_F(BackgroundPictures, StoppedPicturesAreMadeWhenNeeded) {
    const auto full = imported(PictureMode::AtOnce);
    const auto work = imported(PictureMode::Background);
    stopPictures(work->state, work->ui);
    EXPECT_FALSE(picturesRunning(work->state));
    EXPECT_EQ(work->ui.background, std::make_pair(0, 0));
    ASSERT_TRUE(settle(*work));
    expectSamePictures(work->state, full->state);
}

} // namespace
} // namespace zanfold
