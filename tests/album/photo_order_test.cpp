#include "album/photo_order.h"

#include "album/album_import.h"
#include "allocation/allocation.h"
#include "project/project_file.h"
#include "support/jpeg_maker.h"
#include "support/picture_makers.h"
#include "support/qt_print.h"
#include "support/recording_ui.h"
#include "support/system_faults.h"
#include "support/temp_dir.h"
#include "support/work_fixture.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

namespace zanfold {
namespace {

using test::RecordingUi;
using test::TempDir;

QStringList list(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

struct Shot {
    const char* name;
    const char* time; // "" when the camera recorded none: the file's time says it
    const char* subSeconds;
    const char* camera; // model, made by "Maker"; "" for none
    bool portrait;
};

class PhotoOrder : public ::testing::Test {
protected:
    TempDir dir;
    AppState state;
    RecordingUi ui;

    void SetUp() override {
        state.AppTitle = QStringLiteral("Zanfold2015");
        test::setCanvasArea(state);
        state.CameraClockFile = dir.file(QStringLiteral("cache/camera_clocks.json"));
    }
    QString album(const QString& folder, const std::vector<Shot>& shots) {
        for (const Shot& s : shots) {
            test::ExifFields exif;
            exif.dateTimeOriginal = QString::fromLatin1(s.time);
            exif.subSecTimeOriginal = QString::fromLatin1(s.subSeconds);
            if (*s.camera) {
                exif.make = QStringLiteral("Maker");
                exif.model = QString::fromLatin1(s.camera);
                exif.serial = QStringLiteral("42");
            }
            test::JpegOptions options;
            options.exifBlock = test::makeExif(exif);
            const QString path = dir.write(
                folder + QLatin1Char('/') + QString::fromLatin1(s.name),
                test::makeJpeg(s.portrait ? test::gradientImage(300, 400) : test::gradientImage(400, 300),
                               options));
            if (!*s.time) {
                // Written by a program that keeps no EXIF: its file time, in local time, is its capture time.
                const QDateTime local(QDate(2026, 5, 1), QTime(10, 0, 3));
                EXPECT_EQ(test::setModifiedTime(path, local.toMSecsSinceEpoch() * 1000000), QString());
            }
        }
        return dir.file(folder);
    }
    QStringList names() const {
        QStringList out;
        for (const PhotoRecord& p : state.Photos)
            out << p.fileName;
        return out;
    }
    QStringList slotNames() const {
        QStringList out;
        for (const SlotRecord& s : state.Slots)
            out << (s.photo >= 0 ? state.Photos[s.photo].fileName : QStringLiteral("-"));
        return out;
    }
    int place(const char* name) const {
        for (int i = 0; i < static_cast<int>(state.Photos.size()); ++i)
            if (state.Photos[i].fileName == QString::fromLatin1(name)) return i;
        return -1;
    }
};

// Files named against their capture time: the album and an allocation follow the names with PhotoOrder 0 and
// the capture time (fractions of a second, then the file's time where the camera kept none) with 1; the
// orientation groups stay.
TEST_F(PhotoOrder, TimeOrNameOrderInsideEachOrientationGroup) {
    const QString trip = album(QStringLiteral("trip"), {{"a.jpg", "2026:05:01 10:00:05", "", "R5", false},
                                                        {"b.jpg", "2026:05:01 10:00:01", "75", "R5", false},
                                                        {"c.jpg", "2026:05:01 10:00:01", "5", "R5", false},
                                                        {"d.jpg", "", "", "", false},
                                                        {"e.jpg", "2026:05:01 09:00:00", "", "R5", true}});
    const std::pair<int, QStringList> cases[] = {
        {0, list({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})},
        {1, list({"c.jpg", "b.jpg", "d.jpg", "a.jpg", "e.jpg"})},
    };
    for (const auto& [order, expected] : cases) {
        state.settings.PhotoOrder = order;
        state.AlbumPath.clear();
        ASSERT_EQ(ALBUM_OPEN(state, ui, trip, true), 1);
        EXPECT_EQ(names(), expected) << order;
        test::addToWork(
            state, ui,
            test::addLibraryTemplate(state, QStringLiteral("T%1").arg(order), {{'A', 3, 1920, 1080, 4}}));
        ALLOT_PHOTOS(state, ui, false);
        EXPECT_EQ(slotNames(), expected.mid(0, 4)) << order;
    }
    // Changing the setting puts the open album in the other order; the positions keep their photos.
    const QStringList held = slotNames();
    state.settings.PhotoOrder = 0;
    applyPhotoOrder(state, ui);
    EXPECT_EQ(names(), cases[0].second);
    EXPECT_EQ(slotNames(), held);
    EXPECT_FALSE(state.Photos[place("d.jpg")].takenByCamera);
    EXPECT_TRUE(state.Photos[place("a.jpg")].takenByCamera);
    EXPECT_EQ(state.Photos[place("a.jpg")].camera, QStringLiteral("Maker R5 #42"));
}

// Two cameras, the second's clock an hour ahead: one calibration on a pair of photos of the same moment
// interleaves them; the positions keep their photos; the offset comes back with the folder and with the
// project, which keeps its photos' places whatever the order.
TEST_F(PhotoOrder, OneCalibrationInterleavesTwoCameras) {
    const QString trip =
        album(QStringLiteral("wedding"), {{"A1.jpg", "2026:05:01 10:00:00", "", "R5", false},
                                          {"A2.jpg", "2026:05:01 10:02:00", "", "R5", false},
                                          {"A3.jpg", "2026:05:01 10:04:00", "", "R5", false},
                                          {"B0.jpg", "2026:05:01 11:00:00", "", "Z6", false},
                                          {"B1.jpg", "2026:05:01 11:01:00", "", "Z6", false},
                                          {"B2.jpg", "2026:05:01 11:03:00", "", "Z6", false}});
    state.settings.PhotoOrder = 1;
    ASSERT_EQ(ALBUM_OPEN(state, ui, trip, true), 1);
    EXPECT_EQ(names(), list({"A1.jpg", "A2.jpg", "A3.jpg", "B0.jpg", "B1.jpg", "B2.jpg"}));
    test::addToWork(state, ui,
                    test::addLibraryTemplate(state, QStringLiteral("T"), {{'A', 3, 1920, 1080, 3}}));
    ALLOT_PHOTOS(state, ui, false);
    const QStringList held = slotNames();

    state.CurrentPhoto = place("A1.jpg");
    ui.onPick = [](const std::vector<int>&) { return -1; }; // cancelled: nothing changes
    calibrateCameraTime(state, ui);
    EXPECT_TRUE(state.CameraOffsets.empty());
    std::vector<int> others;
    for (const char* name : {"B0.jpg", "B1.jpg", "B2.jpg"})
        others.push_back(place(name));
    EXPECT_EQ(ui.offered, others); // only the other camera's photos
    ui.onPick = [&](const std::vector<int>&) { return place("B0.jpg"); };
    calibrateCameraTime(state, ui);
    EXPECT_EQ(state.CameraOffsets, (std::map<QString, qint64>{{QStringLiteral("Maker Z6 #42"), -3600000}}));
    const QStringList interleaved = list({"A1.jpg", "B0.jpg", "B1.jpg", "A2.jpg", "B2.jpg", "A3.jpg"});
    EXPECT_EQ(names(), interleaved);
    EXPECT_EQ(slotNames(), held);
    EXPECT_EQ(state.Photos[state.CurrentPhoto].fileName, QStringLiteral("A1.jpg"));
    EXPECT_EQ(ui.status[1], QStringLiteral("已校准 Maker Z6 #42 的时间：-1:00:00"));
    EXPECT_TRUE(state.History.changed());

    // The folder keeps its offsets: importing it again gives the same order.
    state.AlbumPath.clear();
    ASSERT_EQ(ALBUM_OPEN(state, ui, trip, true), 1);
    EXPECT_EQ(names(), interleaved);

    // The project keeps them too, and its order, even where the folder's file is gone and the order is off.
    test::addToWork(state, ui, 0);
    ALLOT_PHOTOS(state, ui, false);
    const QStringList allocated = slotNames();
    const QString project = dir.file(QStringLiteral("wedding.zpj"));
    ASSERT_EQ(saveProjectTo(state, ui, project), 1);
    ASSERT_TRUE(QFile::remove(state.CameraClockFile));
    state.settings.PhotoOrder = 0;
    ASSERT_EQ(openProjectFrom(state, ui, project), 1);
    EXPECT_EQ(names(), interleaved);
    EXPECT_EQ(slotNames(), allocated);
    EXPECT_EQ(state.CameraOffsets.at(QStringLiteral("Maker Z6 #42")), -3600000);
}

TEST(PhotoOrderText, OffsetsReadAsTheUserWritesThem) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "+0:00:00"}, {3600000, "+1:00:00"}, {-150500, "-0:02:30.500"}, {90061001, "+25:01:01.001"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(offsetText(ms), QString::fromLatin1(text)) << ms;
}

// A clock file that is damaged or holds other albums: what can be read is used, the rest kept.
TEST(CameraClockFile, KeepsEveryAlbumsOffsets) {
    TempDir dir;
    const QString file = dir.file(QStringLiteral("clocks.json"));
    EXPECT_TRUE(readCameraOffsets(file, QStringLiteral("/a")).empty());
    EXPECT_EQ(writeCameraOffsets(file, QStringLiteral("/a"), {{QStringLiteral("X"), 5}}), QString());
    EXPECT_EQ(writeCameraOffsets(file, QStringLiteral("/b"), {{QStringLiteral("Y"), -7}}), QString());
    EXPECT_EQ(readCameraOffsets(file, QStringLiteral("/a")),
              (std::map<QString, qint64>{{QStringLiteral("X"), 5}}));
    EXPECT_EQ(readCameraOffsets(file, QStringLiteral("/b/")),
              (std::map<QString, qint64>{{QStringLiteral("Y"), -7}}));
    dir.write(QStringLiteral("clocks.json"), "{ not json");
    EXPECT_TRUE(readCameraOffsets(file, QStringLiteral("/a")).empty());
}

} // namespace
} // namespace zanfold
