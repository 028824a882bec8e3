/*
 * Tests the picture module's probe, renderCrop, thumbnail and loadMask against pictures generated
 * on the fly into a temporary folder. Most cases write a JPEG with chosen encoder options, read it
 * back and compare it with the source image by mean absolute difference under a small bound, since
 * JPEG is lossy. The helpers wrap an ImageSource, decode a whole picture through renderCrop at
 * scale 1, derive the expected grey of a colour image, and compute a floating-point area average
 * as an independent reference for resampling. The tests cover encoding kinds, region decoding,
 * exact output sizes, background outside the photo, EXIF orientations and quarter turns, PNG
 * content under a JPEG name, masks, and damaged or forged headers.
 */
#include "imaging/picture.h"

#include "support/jpeg_maker.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

namespace zanfold {
namespace {

using test::JpegOptions;
using test::TempDir;

// Orientation 1 is the picture as stored and 0 turns leaves it unrotated, so a caller names only
// what its case varies; the braces fill ImageSource in the order path, orientation, turns.
ImageSource sourceOf(const QString& path, int orientation = 1, int turns = 0) {
    return {path, orientation, turns};
}

// The whole picture at its own size: every decoded pixel.
QImage decodeAll(const QString& path, QSize size) {
    // The rectangle starts at the origin and has the output's own size, so the scale is 1 and
    // nothing is resampled. The black background cannot show as long as `size` is the picture's
    // real size.
    return renderCrop(sourceOf(path), QRect(QPoint(0, 0), size), size.width(), size.height(), qRgb(0, 0, 0))
        .image;
}

// Gives the expected decode of a grayscale JPEG: each pixel becomes the rounded sum 0.299 R +
// 0.587 G + 0.114 B, written to all three channels. For example (255, 0, 0) gives 76.245, so 76.
QImage grayOf(const QImage& rgb) {
    QImage out = rgb.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < out.height(); ++y) {
        // In RGB888 each pixel is three bytes in red, green, blue order, so pixel x starts at byte
        // 3x of its scan line.
        uchar* p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const uchar v = static_cast<uchar>(
                std::lround(0.299 * p[3 * x] + 0.587 * p[3 * x + 1] + 0.114 * p[3 * x + 2]));
            p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = v;
        }
    }
    return out;
}

// Float area average of the rectangle of `picture` onto out: the reference every resampler is held to.
QImage areaReference(const QImage& picture, const QRectF& rect, QSize out) {
    QImage result(out, QImage::Format_RGB888);
    // fx and fy are source pixels per output pixel. A 300-wide rectangle onto 100 output columns
    // gives fx = 3; 250 onto 97 gives about 2.577, so output pixels straddle source pixels.
    const double fx = rect.width() / out.width(), fy = rect.height() / out.height();
    for (int oy = 0; oy < out.height(); ++oy) {
        for (int ox = 0; ox < out.width(); ++ox) {
            const double x0 = rect.x() + ox * fx, x1 = x0 + fx, y0 = rect.y() + oy * fy, y1 = y0 + fy;
            double sum[3] = {0, 0, 0}, area = 0;
            // Every source row touched by [y0, y1) is visited, and wy is that row's overlap with
            // the span. With y0 = 7.5 and y1 = 10.2, rows 7 to 10 weigh 0.5, 1, 1 and 0.2. Columns
            // get the same treatment, so edge pixels count only for the part they cover.
            for (int y = int(std::floor(y0)); y < int(std::ceil(y1)); ++y) {
                const double wy = std::min(y1, y + 1.0) - std::max(y0, double(y));
                for (int x = int(std::floor(x0)); x < int(std::ceil(x1)); ++x) {
                    const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, double(x)));
                    const QRgb p = picture.pixel(x, y);
                    sum[0] += w * qRed(p);
                    sum[1] += w * qGreen(p);
                    sum[2] += w * qBlue(p);
                    area += w;
                }
            }
            // Dividing by the summed weight rather than by fx * fy keeps the result a true mean
            // even when floating-point overlaps do not add up exactly.
            result.setPixel(ox, oy,
                            qRgb(int(std::lround(sum[0] / area)), int(std::lround(sum[1] / area)),
                                 int(std::lround(sum[2] / area))));
        }
    }
    return result;
}

// One parameter row: a name used for the test's name and its printout, the encoder options, and
// the picture size.
struct KindCase {
    const char* name;
    JpegOptions options;
    int width, height;
    // Without this gtest would print the struct as raw bytes when a case fails.
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class InputKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(InputKindTest, DecodesToTheEncodedColours) {
    const KindCase c = GetParam();
    TempDir dir;
    const QImage original = test::gradientImage(c.width, c.height);
    const QString path = dir.write(QStringLiteral("photo.jpg"), test::makeJpeg(original, c.options));

    // A non-positive exifOrientation is expected to probe as 1, the orientation of a picture kept
    // as stored.
    const PictureInfo info = probe(path);
    ASSERT_TRUE(info.ok()) << info.error.toStdString();
    EXPECT_EQ(info.kind, PictureKind::Jpeg);
    EXPECT_EQ(info.size, QSize(c.width, c.height));
    EXPECT_EQ(info.orientation, c.options.exifOrientation > 0 ? c.options.exifOrientation : 1);

    const QImage decoded = decodeAll(path, info.size);
    ASSERT_FALSE(decoded.isNull());
    // A grayscale file can only hold luma, so it is held to the grey version of the original; the
    // 2.5 bound leaves room for JPEG loss in every kind.
    const bool gray = c.options.color == JpegOptions::Color::Gray;
    EXPECT_LT(test::meanAbsDiff(decoded, gray ? grayOf(original) : original), 2.5);

    // The fast thumbnail must still come out at exactly 20 x 15, including the one-pixel case,
    // where it has to enlarge.
    const Rendered thumb = thumbnail(sourceOf(path), 20, 15, ThumbMode::Fast);
    ASSERT_TRUE(thumb.ok()) << thumb.error.toStdString();
    EXPECT_EQ(thumb.image.size(), QSize(20, 15));
}

// Starts from default options and applies one lambda, so each case below states only what differs
// from the default.
JpegOptions with(auto change) {
    JpegOptions o;
    change(o);
    return o;
}

// The last argument names each instantiated test after its KindCase, so a failure reads for
// example Kinds/InputKindTest.DecodesToTheEncodedColours/cmyk.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InputKindTest,
    ::testing::Values(
        KindCase{"baseline420", {}, 96, 64},
        KindCase{"baseline422", with([](JpegOptions& o) { o.lumaV = 1; }), 96, 64},
        KindCase{"baseline444", with([](JpegOptions& o) { o.lumaH = o.lumaV = 1; }), 96, 64},
        KindCase{"progressive420", with([](JpegOptions& o) { o.progressive = true; }), 96, 64},
        KindCase{"progressive444", with([](JpegOptions& o) {
                     o.progressive = true;
                     o.lumaH = o.lumaV = 1;
                 }),
                 96, 64},
        KindCase{"grayscale", with([](JpegOptions& o) { o.color = JpegOptions::Color::Gray; }), 96, 64},
        KindCase{"cmyk", with([](JpegOptions& o) { o.color = JpegOptions::Color::Cmyk; }), 96, 64},
        KindCase{"ycck", with([](JpegOptions& o) { o.color = JpegOptions::Color::Ycck; }), 96, 64},
        KindCase{"restarts", with([](JpegOptions& o) { o.restartRows = 1; }), 96, 64},
        KindCase{"exifAndIcc", with([](JpegOptions& o) {
                     o.exifOrientation = 1;
                     o.iccProfile = QByteArray(3000, 0x5A); // no profile lcms2 can read
                 }),
                 96, 64},
        KindCase{"oddSize", {}, 37, 23},
        KindCase{"oddSizeProgressive", with([](JpegOptions& o) { o.progressive = true; }), 41, 19},
        KindCase{"onePixel", {}, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Decoding only the rows and columns of a rectangle gives the same pixels as decoding everything.
TEST(RenderCrop, RegionDecodeMatchesFullDecode) {
    // Each rectangle's part must match the same pixels cut from the full decode almost exactly
    // (bound 0.01). The rectangles have odd offsets, sit at the origin, reach the bottom-right
    // corner (250 + 50 = 300, 150 + 50 = 200), or are a single row on the last line, y = 199.
    TempDir dir;
    for (const bool progressive : {false, true}) {
        JpegOptions o;
        o.progressive = progressive;
        // Both passes reuse one file name; the second write replaces the baseline file with the
        // progressive one.
        const QString path =
            dir.write(QStringLiteral("p.jpg"), test::makeJpeg(test::gradientImage(300, 200), o));
        const QImage all = decodeAll(path, {300, 200});
        for (const QRect r :
             {QRect(37, 53, 101, 77), QRect(0, 0, 16, 16), QRect(250, 150, 50, 50), QRect(1, 199, 299, 1)}) {
            const Rendered part = renderCrop(sourceOf(path), r, r.width(), r.height(), qRgb(0, 0, 0));
            ASSERT_TRUE(part.ok());
            EXPECT_LT(test::meanAbsDiff(part.image, all.copy(r)), 0.01) << r.x() << "," << r.y();
        }
    }
}

TEST(RenderCrop, OutputHasExactlyTheAskedSize) {
    TempDir dir;
    // The sources include a single pixel and the same size in landscape and portrait, and the
    // outputs enlarge, shrink and change shape, so every combination is crossed with every
    // rectangle and turn.
    const QSize sources[] = {{1, 1}, {17, 9}, {640, 480}, {480, 640}};
    const QSize outs[] = {{1, 1}, {13, 7}, {1920, 1080}, {1080, 1920}, {200, 200}};
    for (const QSize s : sources) {
        const QString path =
            dir.write(QStringLiteral("s.jpg"), test::makeJpeg(test::gradientImage(s.width(), s.height())));
        // The three rectangles are the whole picture, an inner one whose width and height are at
        // least 1 (for a 1 x 1 source, 1 / 2 is 0), and one that overhangs every side, from x = -w
        // to 2w and from y = -2 to h + 3.
        const QRect rects[] = {
            {0, 0, s.width(), s.height()},
            {s.width() / 3, s.height() / 4, std::max(1, s.width() / 2), std::max(1, s.height() / 3)},
            {-s.width(), -2, s.width() * 3, s.height() + 5}};
        for (const QRect& r : rects) {
            for (const QSize out : outs) {
                // Whatever the quarter turn, the image must have the asked size, unswapped, and
                // the RGB888 format.
                for (int turns = 0; turns < 4; ++turns) {
                    const Rendered img =
                        renderCrop(sourceOf(path, 1, turns), r, out.width(), out.height(), qRgb(1, 2, 3));
                    ASSERT_TRUE(img.ok()) << img.error.toStdString();
                    EXPECT_EQ(img.image.size(), out);
                    EXPECT_EQ(img.image.format(), QImage::Format_RGB888);
                }
            }
        }
    }
}

// The file is compared with the original, not with its own decode, so the options aim to keep
// encoding loss small and let the 2.0 bound measure the resampler.
TEST(RenderCrop, ShrinkMatchesAreaAverageReference) {
    TempDir dir;
    JpegOptions o;
    o.quality = 100;
    o.lumaH = o.lumaV = 1;
    const QImage original = test::gradientImage(400, 300);
    const QString path = dir.write(QStringLiteral("g.jpg"), test::makeJpeg(original, o));
    struct Case {
        QRect rect;
        QSize out;
    };
    // The cases are an exact factor of 3, uneven factors near 2.58 and 3.11, the whole picture to
    // 37 x 29, and 64 x 48 to 60 x 45, a shrink of only about 1.07.
    for (const Case& c : {Case{{40, 30, 300, 210}, {100, 70}}, Case{{13, 7, 250, 190}, {97, 61}},
                          Case{{0, 0, 400, 300}, {37, 29}}, Case{{100, 100, 64, 48}, {60, 45}}}) {
        const Rendered img = renderCrop(sourceOf(path), c.rect, c.out.width(), c.out.height(), qRgb(0, 0, 0));
        ASSERT_TRUE(img.ok());
        EXPECT_LT(test::meanAbsDiff(img.image, areaReference(original, c.rect, c.out)), 2.0)
            << c.out.width() << "x" << c.out.height();
    }
}

// An area average of alternating pixels stays near mid grey 128, while a resampler that samples
// single pixels would produce light and dark bands. 600 / 100 is an exact factor of 6 and 600 / 97
// is not; the worst pixel must stay within 12 of 128.
TEST(RenderCrop, FineCheckerboardShrinksToFlatGrey) {
    TempDir dir;
    JpegOptions o;
    o.lumaH = o.lumaV = 1;
    const QString path =
        dir.write(QStringLiteral("c.jpg"), test::makeJpeg(test::checkerImage(600, 600, 1), o));
    for (const QSize out : {QSize(100, 100), QSize(97, 103)}) {
        const Rendered img =
            renderCrop(sourceOf(path), {0, 0, 600, 600}, out.width(), out.height(), qRgb(0, 0, 0));
        ASSERT_TRUE(img.ok());
        int worst = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                worst = std::max(worst, std::abs(qGray(img.image.pixel(x, y)) - 128));
        EXPECT_LT(worst, 12) << "aliasing at " << out.width() << "x" << out.height();
    }
}

TEST(RenderCrop, OutsideThePhotoIsBackground) {
    TempDir dir;
    const QString path =
        dir.write(QStringLiteral("r.jpg"), test::makeJpeg(test::solidImage(100, 80, qRgb(200, 20, 20))));
    const QRgb bg = qRgb(10, 40, 250);
    // JPEG moves even a solid colour slightly, so the colour checks allow up to 5 per channel.
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 6 && std::abs(qGreen(a) - qGreen(b)) < 6 &&
               std::abs(qBlue(a) - qBlue(b)) < 6;
    };
    // The rectangle starts 50 pixels left of the photo at scale 1, so output columns 0 to 49 are
    // background and 50 to 99 are photo; columns 10 and 90 sit well inside each.
    const QImage half = renderCrop(sourceOf(path), {-50, 0, 100, 80}, 100, 80, bg).image;
    EXPECT_TRUE(near(half.pixel(10, 40), bg));
    EXPECT_TRUE(near(half.pixel(90, 40), qRgb(200, 20, 20)));

    // The rectangle lies wholly beyond the 100 x 80 photo, so every pixel must be the background
    // exactly, with no tolerance.
    const QImage away = renderCrop(sourceOf(path), {200, 200, 50, 50}, 30, 30, bg).image;
    ASSERT_EQ(away.size(), QSize(30, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(away.pixel(x, y), bg);

    // With one turn and a 20-pixel rectangle shown at 200, the scale is 10: output 20 maps to -8,
    // before the picture, and output 180 maps to 8, inside it.
    const QImage enlarged = renderCrop(sourceOf(path, 1, 1), {-10, -10, 20, 20}, 200, 200, bg).image;
    EXPECT_TRUE(near(enlarged.pixel(20, 20), bg));
    EXPECT_TRUE(near(enlarged.pixel(180, 180), qRgb(200, 20, 20)));
}

// The stored picture for each EXIF orientation, made with Qt's transforms so the test does not share the
// decoder's arithmetic.
QImage storedFor(const QImage& upright, int exif) {
    // Maps the upright picture to what a file with this EXIF value stores, so that undoing the
    // orientation must give the upright one back. Cases 5 and 7 are transposes: (0, 1, 1, 0) swaps
    // x and y, and (0, -1, -1, 0) swaps and negates them. QImage::transformed moves the result
    // back into view, so no translation is needed. Any other value, 1 included, returns the
    // picture unchanged.
    switch (exif) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return upright.transformed(QTransform().rotate(180));
    case 4:
        return upright.mirrored(false, true);
    case 5:
        return upright.transformed(QTransform(0, 1, 1, 0, 0, 0));
    case 6:
        return upright.transformed(QTransform().rotate(-90));
    case 7:
        return upright.transformed(QTransform(0, -1, -1, 0, 0, 0));
    case 8:
        return upright.transformed(QTransform().rotate(90));
    default:
        return upright;
    }
}

// For orientations 5 to 8 the stored file is 48 x 64, and probe must report that stored size,
// while the oriented thumbnail and crop are 64 x 48 and are held to the upright picture.
TEST(Orientation, EveryExifOrientationComesOutUpright) {
    TempDir dir;
    const QImage upright = test::quadrantImage(64, 48);
    for (int exif = 1; exif <= 8; ++exif) {
        JpegOptions o;
        o.exifOrientation = exif;
        o.lumaH = o.lumaV = 1;
        const QImage stored = storedFor(upright, exif).convertToFormat(QImage::Format_RGB888);
        const QString path = dir.write(QStringLiteral("o%1.jpg").arg(exif), test::makeJpeg(stored, o));
        const PictureInfo info = probe(path);
        ASSERT_EQ(info.orientation, exif);
        EXPECT_EQ(info.size, stored.size());

        const Rendered thumb = thumbnail(sourceOf(path, exif), 64, 48, ThumbMode::Safe);
        ASSERT_TRUE(thumb.ok());
        EXPECT_LT(test::meanAbsDiff(thumb.image, upright), 4.0) << "orientation " << exif;
        // The left half of the upright picture, cut through the stored file.
        const Rendered left = renderCrop(sourceOf(path, exif), {0, 0, 32, 48}, 32, 48, qRgb(0, 0, 0));
        EXPECT_LT(test::meanAbsDiff(left.image, upright.copy(0, 0, 32, 48)), 4.0) << "orientation " << exif;
        // Not applying the orientation gives the picture as stored.
        const Rendered raw = thumbnail(sourceOf(path, 1), stored.width(), stored.height(), ThumbMode::Safe);
        EXPECT_LT(test::meanAbsDiff(raw.image, stored), 4.0);
    }
}

// In Qt's y-down coordinates rotate(-90) turns counter-clockwise on screen, so one turn is held to
// a counter-clockwise quarter; the asked size 48 x 64 is already the turned shape.
TEST(Orientation, QuarterTurnsFollowTheUser) {
    TempDir dir;
    const QImage upright = test::quadrantImage(64, 48);
    const QString path = dir.write(QStringLiteral("q.jpg"), test::makeJpeg(upright));
    const Rendered left = thumbnail(sourceOf(path, 1, 1), 48, 64, ThumbMode::Safe);
    EXPECT_LT(test::meanAbsDiff(left.image, upright.transformed(QTransform().rotate(-90))), 4.0);
    const Rendered half = thumbnail(sourceOf(path, 1, 2), 64, 48, ThumbMode::Safe);
    EXPECT_LT(test::meanAbsDiff(half.image, upright.transformed(QTransform().rotate(180))), 4.0);
}

// A fast thumbnail must keep the asked size and stay within 1.5 mean difference of the safe one.
TEST(Thumbnail, FastAndSafeAgree) {
    TempDir dir;
    const QString path = dir.write(QStringLiteral("t.jpg"), test::makeJpeg(test::gradientImage(800, 600)));
    const Rendered fast = thumbnail(sourceOf(path), 200, 150, ThumbMode::Fast);
    const Rendered safe = thumbnail(sourceOf(path), 200, 150, ThumbMode::Safe);
    ASSERT_TRUE(fast.ok());
    ASSERT_TRUE(safe.ok());
    EXPECT_EQ(fast.image.size(), QSize(200, 150));
    EXPECT_LT(test::meanAbsDiff(fast.image, safe.image), 1.5);
}

// Each damaged input must fail in probe, in thumbnail with a non-empty error, and in renderCrop.
// The inputs are no bytes, plain text, two JPEG markers followed by filler, and a valid file cut
// to 20 or 150 bytes. A file that does not exist must fail to probe as well.
TEST(BrokenFiles, FailCleanly) {
    TempDir dir;
    const QByteArray good = test::makeJpeg(test::gradientImage(200, 200));
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("this is not a picture\n")},
        {"garbage after SOI", QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(500, '\x13')},
        {"header cut", good.left(20)},
        {"header cut later", good.left(150)},
    };
    for (const auto& [name, bytes] : cases) {
        const QString path = dir.write(QStringLiteral("bad.jpg"), bytes);
        const PictureInfo info = probe(path);
        EXPECT_FALSE(info.ok()) << name;
        const Rendered thumb = thumbnail(sourceOf(path), 50, 50, ThumbMode::Fast);
        EXPECT_FALSE(thumb.ok()) << name;
        EXPECT_FALSE(thumb.error.isEmpty()) << name;
        EXPECT_FALSE(renderCrop(sourceOf(path), {0, 0, 10, 10}, 10, 10, 0).ok()) << name;
    }
    EXPECT_FALSE(probe(dir.file(QStringLiteral("missing.jpg"))).ok());
}

// Cutting at 60 percent leaves the headers and part of the image data; for both baseline and
// progressive files the thumbnail must still succeed at full size.
TEST(BrokenFiles, TruncatedDataStillGivesAPicture) {
    TempDir dir;
    for (const bool progressive : {false, true}) {
        JpegOptions o;
        o.progressive = progressive;
        const QByteArray good = test::makeJpeg(test::gradientImage(200, 200), o);
        const QString path = dir.write(QStringLiteral("cut.jpg"), good.left(good.size() * 6 / 10));
        const Rendered thumb = thumbnail(sourceOf(path), 100, 100, ThumbMode::Fast);
        ASSERT_TRUE(thumb.ok()) << thumb.error.toStdString();
        EXPECT_EQ(thumb.image.size(), QSize(100, 100));
    }
}

// A header may claim any size up to 65535 x 65535; no path may try to allocate for that.
TEST(BrokenFiles, HugeHeaderIsRefusedOrBounded) {
    TempDir dir;
    QByteArray bytes = test::makeJpeg(test::gradientImage(64, 64));
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (int i = 0; i < 4; ++i)
        bytes[sof + 5 + i] = '\xFF'; // height and width
    const QString path = dir.write(QStringLiteral("huge.jpg"), bytes);
    EXPECT_FALSE(probe(path).ok());
    EXPECT_FALSE(thumbnail(sourceOf(path), 200, 200, ThumbMode::Fast).ok());
    EXPECT_FALSE(thumbnail(sourceOf(path), 200, 200, ThumbMode::Safe).ok());
    EXPECT_FALSE(renderCrop(sourceOf(path), {0, 0, 65535, 65535}, 1920, 1080, 0).ok());
}

// A header claiming 32000 x 32000 in a file of a few hundred bytes took seconds of safe decoding to come
// out grey; it is refused from the header.
TEST(BrokenFiles, SizeImplausibleForTheFileIsRefusedFromTheHeader) {
    TempDir dir;
    QByteArray bytes = test::makeJpeg(test::gradientImage(64, 64));
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    const char size[] = {'\x7D', '\x00', '\x7D', '\x00'}; // 32000 x 32000
    for (int i = 0; i < 4; ++i)
        bytes[sof + 5 + i] = size[i];
    const QString path = dir.write(QStringLiteral("forged.jpg"), bytes);
    const PictureInfo info = probe(path);
    EXPECT_FALSE(info.ok());
    EXPECT_TRUE(info.error.contains(QStringLiteral("32000 x 32000 pixels cannot be held")))
        << info.error.toStdString();
    EXPECT_FALSE(thumbnail(sourceOf(path), 200, 200, ThumbMode::Safe).ok());
    // Real pictures of every kind stay far from the bound: a flat grey one compresses best.
    const QString flat = dir.write(QStringLiteral("flat.jpg"),
                                   test::makeJpeg(test::solidImage(6000, 4000, qRgb(128, 128, 128))));
    EXPECT_TRUE(probe(flat).ok());
}

// A PNG saved under a .JPG name must be taken as PNG from its bytes. Three turns match Qt's
// rotate(90), and the 30 x 40 rectangle is the whole turned picture.
TEST(OtherKinds, PngNamedJpgIsReadByContent) {
    TempDir dir;
    const QImage picture = test::quadrantImage(40, 30);
    const QString path = dir.write(QStringLiteral("IMG_1.JPG"), test::makePng(picture));
    const PictureInfo info = probe(path);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.kind, PictureKind::Png);
    EXPECT_EQ(info.size, QSize(40, 30));
    const Rendered thumb = thumbnail(sourceOf(path), 40, 30, ThumbMode::Fast);
    ASSERT_TRUE(thumb.ok());
    EXPECT_LT(test::meanAbsDiff(thumb.image, picture), 0.5);
    const Rendered turned = renderCrop(sourceOf(path, 1, 3), {0, 0, 30, 40}, 30, 40, 0);
    EXPECT_LT(test::meanAbsDiff(turned.image, picture.transformed(QTransform().rotate(90))), 0.5);
}

// A half-transparent 400 x 300 mask is shown at 200 x 150 and keeps its alpha channel; a mask file
// that does not exist yields a null image.
TEST(Masks, ScaledToTheDisplaySize) {
    TempDir dir;
    QImage mask(400, 300, QImage::Format_ARGB32);
    mask.fill(qRgba(0, 0, 0, 128));
    ASSERT_TRUE(mask.save(dir.file(QStringLiteral("A001.png"))));
    const QImage shown = loadMask(dir.file(QStringLiteral("A001.png")), {200, 150});
    EXPECT_EQ(shown.size(), QSize(200, 150));
    EXPECT_TRUE(shown.hasAlphaChannel());
    EXPECT_TRUE(loadMask(dir.file(QStringLiteral("none.png")), {200, 150}).isNull());
}

} // namespace
} // namespace zanfold
