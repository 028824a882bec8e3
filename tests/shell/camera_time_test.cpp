/*
 * Drives camera-clock calibration from the strip's photo menu and checks the strip order, the
 * stored offsets and undo. Two camera models shoot into one album, and the Z6 stamps an hour
 * later, so before calibration both R5 photos come first. Picking B0 in the pick dialog sets the
 * Z6 offset to -3600000 ms, which moves B0 to 10:00 and B1 to 10:01, both before A2 at 10:02. The
 * offsets are also written to the clock file for this album, and Ctrl+Z restores the first order.
 */
#include "album/photo_order.h"
#include "album/strip.h"
#include "shell/daily_use_fixture.h"
#include "shell/photo_pick_dialog.h"
#include "support/picture_makers.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

namespace zanfold {
namespace {

using namespace test;

// Two cameras, the second an hour ahead, calibrated through the photo menu: the strip interleaves them,
// Ctrl+Z puts the order back.
TEST_F(DailyUse, CalibratingACameraFromThePhotoMenuInterleavesTheStrip) {
    state->settings.PhotoOrder = 1;
    // The clock file is kept in the test's folder so that it can be read back at the end.
    state->CameraClockFile = dir.file(QStringLiteral("cache/camera_clocks.json"));
    const std::tuple<const char*, const char*, const char*> shots[] = {
        {"A1.jpg", "2026:05:01 10:00:00", "R5"},
        {"A2.jpg", "2026:05:01 10:02:00", "R5"},
        {"B0.jpg", "2026:05:01 11:00:00", "Z6"},
        {"B1.jpg", "2026:05:01 11:01:00", "Z6"}};
    for (const auto& [name, time, model] : shots) {
        ExifFields exif;
        exif.dateTimeOriginal = QString::fromLatin1(time);
        exif.make = QStringLiteral("Maker");
        exif.model = QString::fromLatin1(model);
        JpegOptions options;
        options.exifBlock = makeExif(exif);
        dir.write(QStringLiteral("two/") + QString::fromLatin1(name),
                  makeJpeg(gradientImage(800, 600), options));
    }
    ASSERT_NO_FATAL_FAILURE(importByDrop(dir.file(QStringLiteral("two"))));
    auto names = [&] {
        QStringList out;
        for (const PhotoRecord& p : state->Photos)
            out << p.fileName;
        return out;
    };
    ASSERT_EQ(names(), utf8List({"A1.jpg", "A2.jpg", "B0.jpg", "B1.jpg"}));
    // A right-click on A1's cell opens the photo menu; its calibration entry opens the pick dialog
    // answered below.
    QTest::mouseClick(strip(), Qt::RightButton, {}, stripCellCorner(*state, 0) + QPoint(50, 50));
    answering({[](QWidget* modal) {
                  auto* dialog = qobject_cast<PhotoPickDialog*>(modal);
                  ASSERT_TRUE(dialog) << modal->metaObject()->className();
                  QListWidget* list = dialog->list();
                  ASSERT_EQ(list->count(), 2); // the other camera's photos
                  EXPECT_TRUE(list->item(0)->text().startsWith(
                      QStringLiteral("B0.jpg\nMaker Z6\n2026-05-01 11:00:00")));
                  auto* buttons = dialog->findChild<QDialogButtonBox*>();
                  QAbstractButton* ok = buttons->buttons().front();
                  EXPECT_FALSE(ok->isEnabled()); // nothing picked yet
                  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                    list->visualItemRect(list->item(0)).center());
                  ASSERT_TRUE(ok->isEnabled());
                  QTest::mouseClick(ok, Qt::LeftButton);
              }},
              [&] { pick(QStringLiteral("校准相机时间…")); });
    EXPECT_EQ(names(), utf8List({"A1.jpg", "B0.jpg", "B1.jpg", "A2.jpg"}));
    // Minus one hour in milliseconds: B0's 11:00 becomes 10:00, the same time as A1.
    EXPECT_EQ(state->CameraOffsets.at(QStringLiteral("Maker Z6")), -3600000);
    // Read back from the file for this album, the offsets equal the ones in memory.
    EXPECT_EQ(readCameraOffsets(state->CameraClockFile, state->AlbumPath), state->CameraOffsets);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), utf8List({"A1.jpg", "A2.jpg", "B0.jpg", "B1.jpg"}));
}

} // namespace
} // namespace zanfold
