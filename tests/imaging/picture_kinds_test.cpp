#include "imaging/picture.h"

#include "support/icc_profiles.h"
#include "support/jpeg_maker.h"
#include "support/picture_makers.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

#include <QTransform>

#include <gtest/gtest.h>

namespace zanfold {
namespace {

using test::PictureOptions;
using test::TempDir;

// Each kind an album takes besides JPEG, with the encoder that writes it.
struct Kind {
    const char* name;
    const char* extension;
    QByteArray (*make)(const QImage&, const PictureOptions&);
    PictureKind kind;
};

const Kind kKinds[] = {
    {"png", ".png", test::makePngFile, PictureKind::Png},
    {"tiff", ".tif", test::makeTiff, PictureKind::Tiff},
    {"webp", ".webp", test::makeWebp, PictureKind::Webp},
    {"heic", ".heic", test::makeHeic, PictureKind::Heif},
};

// Smooth ramps with a few hard edges: lossy kinds keep them well, and a crop of the wrong place shows.
QImage scene(int width, int height) {
    QImage picture = test::gradientImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = width / 4; x < width / 4 + width / 16; ++x)
            picture.setPixel(x, y, qRgb(20, 20, 200));
    for (int x = 0; x < width; ++x)
        for (int y = height / 3; y < height / 3 + height / 12; ++y)
            picture.setPixel(x, y, qRgb(240, 240, 40));
    return picture.convertToFormat(QImage::Format_RGB888);
}

class Kinds : public ::testing::TestWithParam<Kind> {
protected:
    TempDir dir;
    void SetUp() override {
        if (GetParam().kind == PictureKind::Heif) {
            const QString missing = test::heicEncoderMissing();
            if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        }
    }
    QString write(const QString& name, const QImage& picture, const PictureOptions& options = {}) {
        const QByteArray bytes = GetParam().make(picture, options);
        EXPECT_FALSE(bytes.isEmpty());
        return dir.write(name + QString::fromLatin1(GetParam().extension), bytes);
    }
};

// The header gives the size without decoding; thumbnails and crops match the same rectangle of the source
// cut and scaled independently.
TEST_P(Kinds, CropsMatchAReferenceOfTheSameRectangle) {
    const QImage source = scene(640, 480);
    const QString path = write(QStringLiteral("photo"), source);
    const PictureInfo info = probe(path);
    ASSERT_TRUE(info.ok()) << info.error.toStdString();
    EXPECT_EQ(info.kind, GetParam().kind);
    EXPECT_EQ(info.size, QSize(640, 480));
    EXPECT_EQ(info.orientation, 1);
    const ImageSource photo{path, 1, 0};
    const Rendered thumb = thumbnail(photo, 200, 150, ThumbMode::Fast);
    ASSERT_TRUE(thumb.ok()) << thumb.error.toStdString();
    EXPECT_FALSE(thumb.damaged);
    EXPECT_GE(
        test::psnr(thumb.image, source.scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
        35);
    // Enlarged and reduced, as outputs are.
    for (const auto& [rect, out] : {std::pair{QRect(100, 60, 320, 180), QSize(640, 360)},
                                    std::pair{QRect(0, 0, 640, 480), QSize(160, 120)}}) {
        const Rendered crop = renderCrop(photo, rect, out.width(), out.height(), qRgb(0, 0, 0));
        ASSERT_TRUE(crop.ok());
        EXPECT_EQ(crop.image.size(), out);
        const QImage reference =
            source.copy(rect).scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_GE(test::psnr(crop.image, reference), 35) << rect.width() << " -> " << out.width();
    }
}

// A picture stored on its side comes upright: HEIF by its own rotation (the header already gives the upright
// size), the others by the orientation tag, which AutoOrient applies.
TEST_P(Kinds, PicturesStoredOnTheirSideComeUpright) {
    const QImage stored = scene(480, 320);
    for (const int orientation : {6, 8, 3}) {
        PictureOptions options;
        options.orientation = orientation;
        const QString path = write(QStringLiteral("turned%1").arg(orientation), stored, options);
        const PictureInfo info = probe(path);
        ASSERT_TRUE(info.ok()) << info.error.toStdString();
        const QTransform turn = QTransform().rotate(orientation == 6 ? 90 : orientation == 8 ? -90 : 180);
        const QImage upright = stored.transformed(turn);
        if (GetParam().kind == PictureKind::Heif) {
            EXPECT_EQ(info.orientation, 1);
            EXPECT_EQ(info.size, upright.size());
        } else {
            EXPECT_EQ(info.orientation, orientation);
            EXPECT_EQ(info.size, stored.size());
        }
        const Rendered crop = renderCrop(ImageSource{path, info.orientation, 0}, upright.rect(),
                                         upright.width(), upright.height(), qRgb(0, 0, 0));
        ASSERT_TRUE(crop.ok());
        EXPECT_GE(test::psnr(crop.image, upright), 35) << orientation;
    }
}

// An Adobe RGB picture is shown and cut in sRGB through its embedded profile, as a JPEG would be.
TEST_P(Kinds, AnEmbeddedProfileBecomesSrgb) {
    const QByteArray adobe = test::adobeRgbProfile();
    PictureOptions options;
    options.iccProfile = adobe;
    const QString path = write(QStringLiteral("adobe"), test::solidImage(64, 48, qRgb(40, 200, 60)), options);
    const ImageSource photo{path, 1, 0};
    const Rendered raw = renderCrop(photo, QRect(0, 0, 64, 48), 16, 12, 0, false);
    const Rendered managed = renderCrop(photo, QRect(0, 0, 64, 48), 16, 12, 0, true);
    ASSERT_TRUE(raw.ok() && managed.ok());
    EXPECT_FALSE(managed.profileUnusable);
    const QRgb stored = raw.image.pixel(8, 6);
    const std::array<int, 3> expected =
        test::lcmsToSrgb(adobe, {qRed(stored), qGreen(stored), qBlue(stored), 0}, false);
    const QRgb shown = managed.image.pixel(8, 6);
    EXPECT_NEAR(qRed(shown), expected[0], 2);
    EXPECT_NEAR(qGreen(shown), expected[1], 2);
    EXPECT_NEAR(qBlue(shown), expected[2], 2);
    // Green is far more saturated in Adobe RGB: the conversion shows.
    EXPECT_LT(qRed(shown), qRed(stored) - 10);
}

// A file cut short is either decoded as far as it goes and marked damaged, or refused with a reason; never
// taken for a whole picture.
TEST_P(Kinds, AFileCutShortIsDamagedOrRefused) {
    const QByteArray whole = GetParam().make(scene(320, 240), {});
    for (const double part : {0.6, 0.2}) {
        const QString path =
            dir.write(QStringLiteral("cut%1").arg(int(part * 10)) + QString::fromLatin1(GetParam().extension),
                      whole.left(qsizetype(whole.size() * part)));
        const PictureInfo info = probe(path);
        const Rendered thumb = thumbnail(ImageSource{path, 1, 0}, 100, 75, ThumbMode::Fast);
        if (info.ok() && thumb.ok())
            EXPECT_TRUE(thumb.damaged) << part;
        else
            EXPECT_FALSE((info.ok() ? thumb.error : info.error).isEmpty()) << part;
    }
}

INSTANTIATE_TEST_SUITE_P(OtherKinds, Kinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

// The kind is told by the content, whatever the name says.
TEST(KindOf, FirstBytesTellTheKind) {
    const std::pair<QByteArray, PictureKind> cases[] = {
        {QByteArray("\xFF\xD8\xFF\xE0", 4), PictureKind::Jpeg},
        {QByteArray("\x89PNG\r\n\x1a\n", 8), PictureKind::Png},
        {QByteArray("II*\0\x08\0\0\0", 8), PictureKind::Tiff},
        {QByteArray("MM\0*\0\0\0\x08", 8), PictureKind::Tiff},
        {QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), PictureKind::Webp},
        {QByteArray("\0\0\0\x18"
                    "ftypheic\0\0\0\0",
                    16),
         PictureKind::Heif},
        {QByteArray("\0\0\0\x18"
                    "ftypmif1\0\0\0\0",
                    16),
         PictureKind::Heif},
        {QByteArray("\0\0\0\x18"
                    "ftypavif\0\0\0\0",
                    16),
         PictureKind::None},
        {QByteArray("\0\0\0\x18"
                    "ftypisom\0\0\0\0",
                    16),
         PictureKind::None},
        {QByteArray("RIFF\0\0\0\0WAVEfmt ", 16), PictureKind::None},
        {QByteArray("GIF89a"), PictureKind::None},
        {QByteArray(), PictureKind::None},
    };
    for (const auto& [head, kind] : cases)
        EXPECT_EQ(pictureKindOf(head), kind) << head.toHex().toStdString();
}

} // namespace
} // namespace zanfold
