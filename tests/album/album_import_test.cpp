/*
 * Checks album import end to end through ALBUM_OPEN and dropAlbumFolder. Each test writes pictures
 * into a temporary folder and opens it by path, or through a folder queued on RecordingUi for the
 * browser. It then reads back state.Photos (order, sizes, orientation, thumbnail and strip sizes,
 * damage marks) and what the UI recorded: status texts, caption, progress, redraws, messages and
 * enabled commands. The fixture gives each test its own folder, state and UI. ALBUM_OPEN returns 1
 * when an album was loaded and 0 when the open album stays.
 */
#include "album/album_import.h"

#include "core/commands.h"
#include "core/text.h"
#include "crop/assignment.h"
#include "imaging/picture.h"
#include "support/icc_profiles.h"
#include "support/jpeg_maker.h"
#include "support/picture_makers.h"
#include "support/qt_print.h"
#include "support/system_faults.h"
#include "support/temp_dir.h"
#include "support/work_fixture.h"

#include <QStringDecoder>
#include <QTransform>

#include <gtest/gtest.h>

namespace zanfold {
namespace {

using test::RecordingUi;
using test::TempDir;

// A solid-colour JPEG of w × h pixels.
QByteArray jpeg(int w, int h, QRgb colour = qRgb(120, 130, 140)) {
    return test::makeJpeg(test::solidImage(w, h, colour));
}

class Import : public ::testing::Test {
protected:
    TempDir dir;
    AppState state;
    RecordingUi ui;

    void SetUp() override {
        // The caption check expects this title followed by " - " and the album path.
        state.AppTitle = QStringLiteral("Zanfold2015");
        test::setCanvasArea(state);
    }
    // A path inside the temporary folder; a trailing slash given here is not kept in AlbumPath.
    QString album(const QString& name) const { return dir.file(name); }
    QStringList names() const {
        QStringList out;
        for (const PhotoRecord& p : state.Photos)
            out << p.fileName;
        return out;
    }
};

// A client's folder as it comes: camera JPEGs with phone and editor pictures of every kind, some on their
// side, one in Adobe RGB, in any letter case; damaged files of each kind are named.
TEST_F(Import, AFolderOfEveryKindImportsWithItsOrientations) {
    // The source is 600 × 400; the files written with orientation 6 (b, c, e, f) come out
    // portrait, and a, d, g stay landscape.
    const QImage wide = test::gradientImage(600, 400);
    test::PictureOptions side, adobe;
    side.orientation = 6;
    adobe.iccProfile = test::adobeRgbProfile();
    dir.write(QStringLiteral("mix/a.jpg"), test::makeJpeg(wide));
    dir.write(QStringLiteral("mix/b.PNG"), test::makePngFile(wide, side));
    dir.write(QStringLiteral("mix/c.tif"), test::makeTiff(wide, side));
    dir.write(QStringLiteral("mix/d.TIFF"), test::makeTiff(wide, adobe));
    dir.write(QStringLiteral("mix/e.webp"), test::makeWebp(wide, side));
    QStringList broken = {QStringLiteral("x.png"), QStringLiteral("y.webp"), QStringLiteral("z.tif")};
    // HEIC files are written only when an encoder is there, and the expected order, counts and
    // broken names follow that.
    const bool heic = test::heicEncoderMissing().isEmpty();
    if (heic) {
        dir.write(QStringLiteral("mix/f.HEIC"), test::makeHeic(wide, side));
        dir.write(QStringLiteral("mix/g.heif"), test::makeHeic(wide, adobe));
        broken << QStringLiteral("w.heic");
        dir.write(QStringLiteral("mix/w.heic"), test::makeHeic(wide).left(300));
    }
    // A damaged file of each kind: cut short, or, for z.tif, eight bytes with no picture after
    // them.
    dir.write(QStringLiteral("mix/x.png"), test::makePngFile(wide).left(200));
    dir.write(QStringLiteral("mix/y.webp"), test::makeWebp(wide).left(40));
    dir.write(QStringLiteral("mix/z.tif"), QByteArray("II*\0\x08\0\0\0", 8));
    dir.write(QStringLiteral("mix/notes.txt"), "not a photo");
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("mix")), true), 1);
    // Landscape first, then portrait; inside each group the JPEGs, then the rest by name.
    QStringList expected = {QStringLiteral("a.jpg"), QStringLiteral("d.TIFF")};
    if (heic) expected << QStringLiteral("g.heif");
    expected << QStringLiteral("b.PNG") << QStringLiteral("c.tif") << QStringLiteral("e.webp");
    if (heic) expected << QStringLiteral("f.HEIC");
    EXPECT_EQ(names(), expected);
    // orient 1 is portrait: 600 × 400 fitted to the 200-pixel thumbnail edge gives 200 × 133 (400
    // / 3 rounded down), and turned 133 × 200.
    for (const PhotoRecord& p : state.Photos) {
        const bool upright = p.orient == 1;
        EXPECT_EQ(QSize(p.width, p.height), upright ? QSize(400, 600) : QSize(600, 400))
            << p.fileName.toStdString();
        EXPECT_EQ(QSize(p.thumbWidth, p.thumbHeight), upright ? QSize(133, 200) : QSize(200, 133));
        EXPECT_EQ(p.thumb.size(), QSize(p.thumbWidth, p.thumbHeight));
        EXPECT_FALSE(p.damaged || p.profileUnusable) << p.fileName.toStdString();
    }
    // With HEIC, 3 landscape and 4 portrait; without it, 2 and 3.
    EXPECT_EQ(ui.status[2], heic ? QStringLiteral(" 照片数量： 7 (横 3 竖 4 方 0)")
                                 : QStringLiteral(" 照片数量： 5 (横 2 竖 3 方 0)"));
    // One message names every broken picture; notes.txt is no picture kind and is passed over
    // without a word.
    const QString told = ui.lastMessage().text;
    for (const QString& name : broken)
        EXPECT_TRUE(told.contains(name)) << name.toStdString() << " in " << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("notes.txt")));
}

// A cancelled import leaves the album that was open, whole, and none of the new one.
TEST_F(Import, CancelledImportKeepsTheOpenAlbum) {
    dir.write(QStringLiteral("old/x.jpg"), jpeg(400, 300));
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("old")), false), 1);
    const QString caption = ui.caption;
    // Forty 800 × 600 files named 00 … 39, so there are still files left to read when the cancel
    // arrives.
    for (int i = 0; i < 40; ++i)
        dir.write(QStringLiteral("a/%1.jpg").arg(i, 2, 10, QLatin1Char('0')), jpeg(800, 600));
    state.JobCount = 1;
    // The cancel is requested from the event pump once a progress call has reached 2.
    ui.onProcessEvents = [&] {
        if (!ui.progressCalls.empty() && ui.progressCalls.back().first >= 2) state.CancelRequested.request();
    };
    EXPECT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("a")), false), 0);
    ASSERT_EQ(state.Photos.size(), 1u);
    EXPECT_EQ(state.Photos[0].fileName, QStringLiteral("x.jpg"));
    EXPECT_EQ(state.AlbumPath, album(QStringLiteral("old")));
    EXPECT_EQ(ui.caption, caption);
    EXPECT_EQ(ui.status[1], QStringLiteral("导入相册已取消"));
    // Still enabled, because the old album stays open.
    EXPECT_TRUE(ui.enabled[command::ChooseTemplates]);
    EXPECT_GE(ui.progressHidden, 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Import, MixedFolderIsReadByContentAndOrderedByOrientation) {
    dir.write(QStringLiteral("a/b_land.jpg"), jpeg(400, 300));
    dir.write(QStringLiteral("a/A_port.JPG"), jpeg(300, 400));
    dir.write(QStringLiteral("a/c_land.jpeg"), jpeg(640, 480));
    dir.write(QStringLiteral("a/d_square.jpg"), jpeg(4000, 3999)); // square on its strip size
    // e_corrupt and f_text are skipped, and g_png.jpg is read as the PNG it holds: 500 × 300,
    // landscape.
    dir.write(QStringLiteral("a/e_corrupt.jpg"), jpeg(400, 300).left(40));
    dir.write(QStringLiteral("a/f_text.jpg"), "not a photo");
    dir.write(QStringLiteral("a/notes.txt"), "x");
    dir.write(QStringLiteral("a/g_png.jpg"), test::makePng(test::solidImage(500, 300, qRgb(1, 2, 3))));

    ui.folders.push_back(album(QStringLiteral("a/")));
    // An empty path opens the browser, which returns the queued folder.
    ASSERT_EQ(ALBUM_OPEN(state, ui, QString(), false), 1);
    EXPECT_EQ(state.AlbumPath, album(QStringLiteral("a")));
    // Scan order: *.jpg names (case ignored), then *.jpeg; then grouped by orientation, stably.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("b_land.jpg"), QStringLiteral("g_png.jpg"),
                                    QStringLiteral("c_land.jpeg"), QStringLiteral("A_port.JPG"),
                                    QStringLiteral("d_square.jpg")}));
    // Landscape, portrait and square counts, matching the status text below: 3, 1, 1.
    EXPECT_EQ(state.AlbumOrientCount, (std::array<int, 3>{3, 1, 1}));
    // 4000 × 3999 keeps its size but gets a 200 × 200 thumbnail, a 100 × 100 strip entry and
    // orient 2.
    const PhotoRecord& square = state.Photos[4];
    EXPECT_EQ(square.width, 4000);
    EXPECT_EQ(square.height, 3999);
    EXPECT_EQ(QSize(square.thumbWidth, square.thumbHeight), QSize(200, 200));
    EXPECT_EQ(QSize(square.stripWidth, square.stripHeight), QSize(100, 100));
    EXPECT_EQ(square.orient, 2);
    const PhotoRecord& land = state.Photos[0];
    // 400 × 300 halves to the 200-wide thumbnail, 200 × 150, and quarters to 100 × 75 on the
    // strip.
    EXPECT_EQ(QSize(land.thumbWidth, land.thumbHeight), QSize(200, 150));
    EXPECT_EQ(land.thumb.size(), QSize(200, 150));
    EXPECT_EQ(QSize(land.stripWidth, land.stripHeight), QSize(100, 75));
    // index follows the sorted order, not the scan order.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(state.Photos[i].index, i);
    EXPECT_EQ(ui.status[2], QStringLiteral(" 照片数量： 5 (横 3 竖 1 方 1)"));
    EXPECT_TRUE(ui.status[1].startsWith(QStringLiteral("用时： ")));
    EXPECT_EQ(ui.caption,
              QStringLiteral("Zanfold2015 - ") + QDir::toNativeSeparators(album(QStringLiteral("a"))));
    EXPECT_TRUE(ui.enabled[command::ChooseTemplates]);
    // Seven files are scanned (every *.jpg and *.jpeg, readable or not), so progress ends at 7 of
    // 7.
    EXPECT_EQ(ui.progressCalls.back(), (std::pair<int, int>{7, 7}));
    EXPECT_EQ(ui.redraws.back(), View::Strip);
}

TEST_F(Import, StatusTextOfASmallAlbum) {
    dir.write(QStringLiteral("s/1.jpg"), jpeg(400, 300));
    dir.write(QStringLiteral("s/2.jpg"), jpeg(300, 400));
    dir.write(QStringLiteral("s/3.jpg"), jpeg(400, 300));
    // With the last argument true, the strip is not redrawn at the end.
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("s")), true), 1);
    EXPECT_EQ(ui.status[2], QStringLiteral(" 照片数量： 3 (横 2 竖 1 方 0)"));
    EXPECT_TRUE(ui.redraws.empty() || ui.redraws.back() != View::Strip); // quiet
    state.CurrentPhoto = 1;
    // After grouping, photo 1 is 3.jpg (1.jpg and 3.jpg are landscape, then 2.jpg portrait),
    // numbered from 1 as " 2".
    ALBUM_UPDATEINFO(state, ui, 1);
    EXPECT_EQ(ui.status[1], QStringLiteral(" 2          3.jpg  ( 400 × 300 )"));
}

TEST_F(Import, FolderWithoutPhotosChangesNothing) {
    dir.write(QStringLiteral("good/1.jpg"), jpeg(400, 300));
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("good")), false), 1);
    // Pictures of kinds an album does not take.
    dir.write(QStringLiteral("other/1.bmp"), "x");
    dir.write(QStringLiteral("other/2.gif"), "x");
    dir.write(QStringLiteral("other/3.jpg.txt"), "x");
    // None of these names is an album picture, so the warning comes and the open album stays.
    EXPECT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("other")), false), 0);
    EXPECT_EQ(ui.lastMessage().text, QStringLiteral("所选相册没有照片！"));
    EXPECT_EQ(ui.lastMessage().icon, Icon::Warning);
    EXPECT_EQ(state.AlbumPath, album(QStringLiteral("good")));
    EXPECT_EQ(state.Photos.size(), 1u);

    ui.folders.push_back(album(QStringLiteral("good"))); // the same folder again: nothing happens
    EXPECT_EQ(ALBUM_OPEN(state, ui, QString(), false), 0);
    EXPECT_EQ(ALBUM_OPEN(state, ui, QString(), false), 0); // cancelled browser
}

TEST_F(Import, ImportClearsTheWork) {
    dir.write(QStringLiteral("w/1.jpg"), jpeg(400, 300));
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("w")), false), 1);
    test::addToWork(state, ui,
                    test::addLibraryTemplate(state, QStringLiteral("T"), {{'A', 3, 1920, 1080, 2}}));
    assignPhoto(state, 0, 0, 0, 0, 1920, 1080);
    dir.write(QStringLiteral("w2/1.jpg"), jpeg(400, 300));
    // Loading another album drops the work's templates and slots and resets each photo's use
    // count.
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("w2")), false), 1);
    EXPECT_TRUE(state.WorkTemplates.empty());
    EXPECT_TRUE(state.Slots.empty());
    EXPECT_EQ(state.Photos[0].useCount, 0);
}

TEST_F(Import, SameFolderSameOrderAndThumbnailsAgree) {
    for (int i = 0; i < 12; ++i)
        dir.write(QStringLiteral("o/IMG_%1.jpg").arg(11 - i),
                  jpeg(i % 3 ? 640 : 480, i % 3 ? 480 : 640, qRgb(20 * i, 100, 200)));
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("o")), false), 1);
    const QStringList first = names();
    const QImage fastThumb = state.Photos[0].thumb;
    // The second pass uses SafeImport; clearing AlbumPath keeps the same folder from being taken
    // as the open one and ignored.
    state.settings.SafeImport = 1;
    state.AlbumPath.clear();
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("o")), false), 1);
    EXPECT_EQ(names(), first);
    EXPECT_LT(test::meanAbsDiff(state.Photos[0].thumb, fastThumb), 2.0);
}

TEST_F(Import, CameraOrientationIsApplied) {
    // Stored 600 x 400, recorded as needing a clockwise turn: the photo is portrait.
    test::JpegOptions o;
    o.exifOrientation = 6;
    dir.write(QStringLiteral("e/1.jpg"), test::makeJpeg(test::quadrantImage(600, 400), o));
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("e")), false), 1);
    const PhotoRecord& p = state.Photos[0];
    EXPECT_EQ(QSize(p.width, p.height), QSize(400, 600));
    EXPECT_EQ(p.orient, 1);
    // The stored orientation stays on the image while width and height are swapped.
    EXPECT_EQ(p.image.orientation, 6);
    EXPECT_EQ(p.thumb.size(), QSize(133, 200));
    // The thumbnail matches the source turned 90° clockwise and scaled, within a mean difference
    // of 8.
    EXPECT_LT(
        test::meanAbsDiff(
            p.thumb, test::quadrantImage(600, 400).transformed(QTransform().rotate(90)).scaled(133, 200)),
        8.0);

    // With AutoOrient off the tag is ignored: stored size, orient 0, landscape.
    state.settings.AutoOrient = 0;
    state.AlbumPath.clear();
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("e")), false), 1);
    EXPECT_EQ(QSize(state.Photos[0].width, state.Photos[0].height), QSize(600, 400));
    EXPECT_EQ(state.Photos[0].orient, 0);
}

TEST_F(Import, SliversStillImport) {
    dir.write(QStringLiteral("t/thin.jpg"), jpeg(4000, 3));
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("t")), false), 1);
    const PhotoRecord& p = state.Photos[0];
    // 3 × 200 / 4000 is 0.15, yet the height is kept at 1 on both thumbnail and strip.
    EXPECT_EQ(QSize(p.thumbWidth, p.thumbHeight), QSize(200, 1));
    EXPECT_EQ(QSize(p.stripWidth, p.stripHeight), QSize(100, 1));
    EXPECT_EQ(p.thumb.size(), QSize(200, 1));
}

// Files that do not decode used to vanish without a word, and truncated ones imported as grey photos.
TEST_F(Import, UnreadableFilesAreNamedAndDamagedPhotosMarked) {
    const QByteArray whole = test::makeJpeg(test::gradientImage(640, 480));
    dir.write(QStringLiteral("m/1_good.jpg"), whole);
    // Cut to 60%, the file still decodes, as a damaged photo; the text file and the 40-byte header
    // do not decode at all.
    dir.write(QStringLiteral("m/2_truncated.jpg"), whole.left(whole.size() * 6 / 10));
    dir.write(QStringLiteral("m/3_text.jpg"), "not a photo");
    dir.write(QStringLiteral("m/4_header.jpg"), whole.left(40));
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("m")), false), 1);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("1_good.jpg"), QStringLiteral("2_truncated.jpg")}));
    EXPECT_FALSE(state.Photos[0].damaged);
    EXPECT_TRUE(state.Photos[1].damaged);
    ASSERT_EQ(ui.messages.size(), 1u); // one message for the whole import
    const QString text = ui.lastMessage().text;
    EXPECT_EQ(ui.lastMessage().icon, Icon::Warning);
    // Skipped files are listed first, each with its reason, and damaged photos after them.
    EXPECT_TRUE(text.startsWith(QStringLiteral("有 2 个文件无法读取，已跳过：\n3_text.jpg：")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n4_header.jpg：")));
    EXPECT_TRUE(text.contains(QStringLiteral("有 1 张照片的数据已损坏")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n2_truncated.jpg")));

    // A sound album says nothing.
    ui.messages.clear();
    dir.write(QStringLiteral("ok/1.jpg"), whole);
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("ok")), false), 1);
    EXPECT_TRUE(ui.messages.empty());
}

// A colour profile that cannot be used is no reason to refuse a photo: it imports, marked.
TEST_F(Import, APhotoWithAnUnusableColourProfileImportsMarked) {
    test::JpegOptions o;
    // 900 bytes of one repeated value, which no colour management can use.
    o.iccProfile = QByteArray(900, '\x33');
    dir.write(QStringLiteral("c/1.jpg"), test::makeJpeg(test::gradientImage(640, 480), o));
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("c")), false), 1);
    ASSERT_EQ(state.Photos.size(), 1u);
    // Marked for its profile, which is not damage to its data.
    EXPECT_TRUE(state.Photos[0].profileUnusable);
    EXPECT_FALSE(state.Photos[0].damaged);
    EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("有 1 张照片的颜色配置文件无法使用")));
    EXPECT_FALSE(ui.lastMessage().text.contains(QStringLiteral("损坏")));
    // Without colour management the profile is never read.
    state.settings.ColorManage = 0;
    state.AlbumPath.clear();
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("c")), false), 1);
    EXPECT_FALSE(state.Photos[0].profileUnusable);
}

TEST_F(Import, DroppedFolder) {
    dir.write(QStringLiteral("d/1.jpg"), jpeg(400, 300));
    dir.write(QStringLiteral("d2/1.jpg"), jpeg(400, 300));
    // The unsaved-work question comes last, only when the drop would really replace the work.
    int unsavedAsked = 0;
    // dropWork is what mayDropWork answers; unsavedAsked counts how often it is asked.
    bool dropWork = true;
    const auto mayDropWork = [&] {
        ++unsavedAsked;
        return dropWork;
    };
    // A file rather than a folder is refused with a message.
    dropAlbumFolder(state, ui, dir.file(QStringLiteral("d/1.jpg")), mayDropWork);
    EXPECT_EQ(ui.lastMessage().text, QStringLiteral("请拖入一个照片文件夹"));
    EXPECT_EQ(ui.lastMessage().caption, QStringLiteral("zanfold"));
    dropAlbumFolder(state, ui, album(QStringLiteral("d")), mayDropWork);
    EXPECT_EQ(state.AlbumPath, album(QStringLiteral("d")));
    // The first drop loads d after asking mayDropWork once.
    EXPECT_EQ(unsavedAsked, 1);
    // The queued Cancel answers the replace question, which comes before mayDropWork, so
    // mayDropWork is not asked.
    ui.answers.push_back(Answer::Cancel);
    dropAlbumFolder(state, ui, album(QStringLiteral("d2")), mayDropWork);
    EXPECT_EQ(ui.lastMessage().text, QStringLiteral("确信要替换当前工作吗？"));
    EXPECT_EQ(ui.lastMessage().byDefault, Answer::Cancel);
    EXPECT_EQ(state.AlbumPath, album(QStringLiteral("d")));
    EXPECT_EQ(unsavedAsked, 1);
    // When mayDropWork refuses, d stays the album.
    dropWork = false;
    dropAlbumFolder(state, ui, album(QStringLiteral("d2")), mayDropWork);
    EXPECT_EQ(state.AlbumPath, album(QStringLiteral("d")));
    EXPECT_EQ(unsavedAsked, 2);
    dropWork = true;
    dropAlbumFolder(state, ui, album(QStringLiteral("d2")), mayDropWork);
    EXPECT_EQ(state.AlbumPath, album(QStringLiteral("d2")));
    const size_t asked = ui.messages.size();
    dropAlbumFolder(state, ui, album(QStringLiteral("d2")),
                    mayDropWork); // the loaded album: asked, then nothing
    // The one new message is the replace question; progress last counted d2's single file.
    EXPECT_EQ(ui.messages.size(), asked + 1);
    EXPECT_EQ(unsavedAsked, 3);
    EXPECT_EQ(ui.progressCalls.back().second, 1);
}

// Writes `bytes` under a name given as the system's own bytes (a GBK name from an archive of Chinese
// Windows is no UTF-8).
QString writeRawName(const QString& folder, const QByteArray& name, const QByteArray& bytes) {
    return test::writeUnderRawName(test::systemBytes(folder) + '/' + name, bytes);
}

// Photos whose names are GBK bytes import, show their names and crop like any other.
TEST_F(Import, PhotosWithGbkNamesImportAndCrop) {
    dir.write(QStringLiteral("a/utf8.jpg"), jpeg(400, 300));
    dir.write(QStringLiteral("a/婚礼.jpg"), jpeg(400, 300));
    const QByteArray gbk = *toGb18030(QStringLiteral("照片一.jpg"));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(gbk);
    // The GB18030 bytes of the name fail UTF-8 decoding, so the file's name is no UTF-8.
    ASSERT_TRUE(utf8.hasError()); // no UTF-8 at all
    // Skipped where the file system will not take such a name.
    if (const QString why = writeRawName(album(QStringLiteral("a")), gbk, jpeg(300, 400, qRgb(10, 200, 10)));
        !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // No message: all three names are read without trouble.
    ASSERT_EQ(ALBUM_OPEN(state, ui, album(QStringLiteral("a")), true), 1);
    EXPECT_TRUE(ui.messages.empty());
    QStringList shown = names();
    // Sorted so that the check ignores import order.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("utf8.jpg"), QStringLiteral("婚礼.jpg"),
                                  QStringLiteral("照片一.jpg")}));
    for (const PhotoRecord& p : state.Photos) {
        EXPECT_TRUE(p.hasImage) << p.fileName.toStdString();
        // Each photo, whatever the encoding of its name, must decode from disk into a 60 × 60
        // crop.
        const Rendered crop =
            renderCrop(p.image, QRect(0, 0, p.width, p.height), 60, 60, qRgb(255, 255, 255));
        EXPECT_TRUE(crop.ok()) << p.fileName.toStdString() << crop.error.toStdString();
    }
}

} // namespace
} // namespace zanfold
