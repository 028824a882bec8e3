// Helpers of the benchmark (bench/run.sh), never part of the test run:
//   single DIR [RUNS]          time the JPEG pipeline on one 24 MP photo, single-threaded
//   album DIR                  write the benchmark album: 40 photos of 6000 x 4000 and 40 of 4000 x 3000
//   tag SRC DST                copy the album's photos into DST with an Adobe RGB profile embedded
//   template DIR               write a template project needing 20 outputs of 1920 x 1080 and 20 of 1080 x
//   1920 jobs PROJECT LIBRARY INI   print the crops of a saved project: file x y w h W H name, one per line
//   kinds DIR [RUNS]           time header, thumbnail and output of one 12 MP photo of every kind an album
//                              takes, single-threaded
#include "album/album_import.h"
#include "album/picture_loader.h"
#include "cli/console_ui.h"
#include "cli/sample.h"
#include "core/worker_pool.h"
#include "crop/slots.h"
#include "imaging/faces.h"
#include "imaging/image_save.h"
#include "imaging/picture.h"
#include "output/batch_crop.h"
#include "project/project_file.h"
#include "settings/settings_store.h"
#include "support/icc_profiles.h"
#include "support/picture_makers.h"
#include "templates/library_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace zanfold;

namespace {

// Runs the work `runs` times and returns the middle of the sorted times in milliseconds. For 7
// runs that is the fourth; for 4 runs it is index 2, the slower of the middle two. Expects at
// least one run.
double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The JPEG with the profile as one APP2 "ICC_PROFILE" segment right after its start marker.
QByteArray tagged(const QByteArray& jpeg, const QByteArray& profile) {
    QByteArray segment("\xFF\xE2", 2);
    // The big-endian 16-bit length counts its own two bytes, the 12 bytes of the NUL-terminated
    // name, and the chunk number and chunk count (1 of 1). A 560-byte profile gives 576, written
    // as 0x02 0x40.
    const int length = 2 + 14 + static_cast<int>(profile.size());
    segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
    segment.append("ICC_PROFILE", 12).append('\x01').append('\x01').append(profile);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Returns false when either file cannot be opened or nothing is written. The target is not opened
// when the source fails, and an existing target is overwritten.
bool copyTagged(const QString& from, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    return out.write(tagged(in.readAll(), test::adobeRgbProfile())) > 0;
}

// Median milliseconds of each stage of one photo. It holds a fast and a safe thumbnail, and a 1920
// x 1080 output rendered and saved. For faces it holds the thumbnail that also returns the grey
// picture, and the detector run on that picture.
struct PipelineTimes {
    double thumb = 0, safe = 0, crop = 0;
    double thumbGrey = 0,
           detect = 0; // import with faces: the decode that gives the grey picture too, the detector
};

// `ok` is only ever cleared, so one failure in any run of any stage shows. The 200 x 133 thumbnail
// is 6000 x 4000 fitted into 200 wide (4000 * 200 / 6000 = 133.3). The 16:9 rectangle is 6000 * 9
// / 16 = 3375 high, centred at (4000 - 3375) / 2 = 312.
PipelineTimes timePipeline(const QString& file, const QString& output, int runs, bool& ok) {
    const ImageSource source{file, 1, 0};
    const QRect rect(0, 312, 6000, 3375);
    PipelineTimes t;
    t.thumb = medianMs(runs, [&] { ok &= thumbnail(source, 200, 133, ThumbMode::Fast).ok(); });
    QImage grey;
    t.thumbGrey = medianMs(runs, [&] {
        // The last two arguments turn on colour management and face finding; face finding is what
        // fills r.grey.
        const Rendered r = thumbnail(source, 200, 133, ThumbMode::Fast, true, true);
        ok &= r.ok();
        grey = r.grey;
    });
    // Runs on the grey picture kept from the last run above, so it must come after that
    // measurement.
    t.detect = medianMs(runs, [&] { detectFaces(grey); });
    t.safe =
        medianMs(std::max(1, runs / 2), [&] { ok &= thumbnail(source, 200, 133, ThumbMode::Safe).ok(); });
    t.crop = medianMs(runs, [&] {
        const Rendered r = renderCrop(source, rect, 1920, 1080, qRgb(255, 255, 255));
        ok &= r.ok() && GDIPLUSSAVEJPEG(r.image, output, 90) == kSaveOk;
    });
    return t;
}

// Writes one 6000 x 4000 sample photo, copies it with an Adobe RGB profile, and times both.
// Results are printed only if every step of both succeeded; otherwise it returns 1.
int single(const QString& dir, int runs) {
    QString error;
    if (!writeSamplePhotos(dir, QStringLiteral("single"), 1, 6000, 4000, 7, 1, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString plain = dir + QStringLiteral("/single0001.jpg");
    const QString adobe = dir + QStringLiteral("/adobe0001.jpg");
    if (!copyTagged(plain, adobe)) return 1;
    const QString output = dir + QStringLiteral("/out1920.jpg");
    bool ok = true;
    const PipelineTimes p = timePipeline(plain, output, runs, ok);
    const PipelineTimes a = timePipeline(adobe, output, runs, ok);
    if (!ok) return 1;
    std::printf("thumbnail_fast_ms=%.1f thumbnail_safe_ms=%.1f output_1920_ms=%.1f "
                "adobe_rgb: thumbnail_fast_ms=%.1f thumbnail_safe_ms=%.1f output_1920_ms=%.1f\n",
                p.thumb, p.safe, p.crop, a.thumb, a.safe, a.crop);
    std::printf("faces: thumbnail_fast_with_grey_ms=%.1f face_detection_ms=%.1f\n", p.thumbGrey, p.detect);
    return 0;
}

// Names already in the target are skipped, so an interrupted run can be started again. The first
// failed copy ends it with 1.
int tagAlbum(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
        if (QFile::exists(to + QLatin1Char('/') + name)) continue;
        if (!copyTagged(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name)) return 1;
    }
    return 0;
}

int album(const QString& dir) {
    QString error;
    // Interleaved names, so that allocation in photo order takes both sizes.
    const int jobs = workerCount();
    // Each set is written on all workers. When the first set fails the second is not attempted,
    // and `error` holds that set's message.
    if (!writeSamplePhotos(dir, QStringLiteral("a"), 40, 6000, 4000, 1000, jobs, &error) ||
        !writeSamplePhotos(dir, QStringLiteral("b"), 40, 4000, 3000, 2000, jobs, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

int templateProject(const QString& dir) {
    QDir().mkpath(dir + QStringLiteral("/照片"));
    QFile aep(dir + QStringLiteral("/Bench.aep"));
    if (!aep.open(QIODevice::WriteOnly)) return 1;
    const QImage landscape(1920, 1080, QImage::Format_RGB888), portrait(1080, 1920, QImage::Format_RGB888);
    for (int n = 1; n <= 20; ++n) {
        const QString a = dir + QStringLiteral("/照片/A%1.jpg").arg(n, 2, 10, QLatin1Char('0'));
        const QString b = dir + QStringLiteral("/照片/B%1.jpg").arg(n, 2, 10, QLatin1Char('0'));
        // The shared images are copied and each copy is filled grey before saving. Names are
        // padded to two digits, A01 to A20 landscape and B01 to B20 portrait.
        QImage la = landscape, pb = portrait;
        la.fill(Qt::gray);
        pb.fill(Qt::gray);
        if (GDIPLUSSAVEJPEG(la, a, 90) != kSaveOk || GDIPLUSSAVEJPEG(pb, b, 90) != kSaveOk) return 1;
    }
    return 0;
}

// The thumbnails of every photo of the album as the window makes them after its import (the background
// stage, on every core, no cache): milliseconds in all.
int thumbs(const QString& dir) {
    AppState state;
    const PhotoLoad load = photoLoad(state, ThumbMode::Fast);
    // The first pass reads headers only, giving each file's identity and orientation without a
    // decode. Only files whose header loaded (an empty message) are queued. The timer starts after
    // this pass.
    PhotoLoad headers = load;
    headers.headersOnly = true;
    std::vector<PictureJob> work;
    for (const QString& name : albumFiles(dir)) {
        const QString path = dir + QLatin1Char('/') + name;
        PhotoRecord header;
        if (loadPhotoFile(header, path, headers).isEmpty())
            work.push_back({path, header.image.identity, header.image.orientation});
    }
    QElapsedTimer timer;
    timer.start();
    PictureLoader loader(load, workerCount(), false);
    loader.add(work);
    int made = 0, failed = 0;
    // Waits until every queued file has given a result. Each result taken counts once, and any
    // error message counts as a failure that makes the command return 1.
    while (made < static_cast<int>(work.size())) {
        loader.waitForResult(50);
        for (const PhotoPicture& p : loader.take()) {
            ++made;
            if (!p.error.isEmpty()) ++failed;
        }
    }
    std::printf("timing thumbs_ms=%lld photos=%d failed=%d\n", static_cast<long long>(timer.elapsed()), made,
                failed);
    return failed == 0 ? 0 : 1;
}

// One 12 MP photo (a sample photo of 4000 x 3000) written as every kind: what reading its header, making its
// thumbnail and cutting a 1920 x 1080 output of it take. The HEIC file is encoded here, which takes a while.
int kinds(const QString& dir, int runs) {
    QString error;
    if (!writeSamplePhotos(dir, QStringLiteral("kinds"), 1, 4000, 3000, 11, 1, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString jpeg = dir + QStringLiteral("/kinds0001.jpg");
    const QImage picture(jpeg);
    const std::pair<const char*, QByteArray (*)(const QImage&, const test::PictureOptions&)> others[] = {
        {"png", test::makePngFile},
        {"tiff", test::makeTiff},
        {"webp", test::makeWebp},
        {"heic", test::makeHeic}};
    std::vector<std::pair<QString, QString>> files = {{QStringLiteral("jpeg"), jpeg}};
    for (const auto& [kind, make] : others) {
        const QString path = dir + QStringLiteral("/kinds.") + QString::fromLatin1(kind);
        QFile out(path);
        const QByteArray bytes = make(picture, {});
        if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", kind);
            return 1;
        }
        files.emplace_back(QString::fromLatin1(kind), path);
    }
    const QString output = dir + QStringLiteral("/kinds-out.jpg");
    bool ok = true;
    // Each kind is measured with the same numbers. 200 x 150 is 4000 x 3000 fitted into 200 wide.
    // The 16:9 rectangle is 4000 * 9 / 16 = 2250 high, centred at (3000 - 2250) / 2 = 375.
    for (const auto& [kind, path] : files) {
        const ImageSource source{path, 1, 0};
        const double header = medianMs(runs, [&] { ok &= probe(path).ok(); });
        const double thumb = medianMs(runs, [&] { ok &= thumbnail(source, 200, 150, ThumbMode::Fast).ok(); });
        const double crop = medianMs(runs, [&] {
            const Rendered r = renderCrop(source, QRect(0, 375, 4000, 2250), 1920, 1080, qRgb(255, 255, 255));
            ok &= r.ok() && GDIPLUSSAVEJPEG(r.image, output, 90) == kSaveOk;
        });
        // Sizes are in KiB by integer division. The line is printed even when a stage failed,
        // which shows only in the exit code.
        std::printf("kind=%s file_kb=%lld header_ms=%.1f thumbnail_ms=%.1f output_1920_ms=%.1f\n",
                    qPrintable(kind), QFileInfo(path).size() / 1024, header, thumb, crop);
    }
    return ok ? 0 : 1;
}

// Prints one line per slot, in the order of work template, size type and position. Slots whose
// photo index is below zero are skipped.
int jobs(const QString& project, const QString& library, const QString& settings) {
    AppState state;
    ConsoleUi ui;
    state.TemplateFile = library;
    loadOptionsFrom(state, settings);
    TEMPLATE_LOAD(state, ui);
    if (!openProjectFrom(state, ui, project)) return 1;
    for (int w = 0; w < static_cast<int>(state.WorkTemplates.size()); ++w) {
        const TemplateRecord& t = templateOf(state, w);
        for (int s = 0; s < t.pTypeSum; ++s) {
            for (int n = 0; n < t.spec[s].count; ++n) {
                const int g = CLIP_GETSLOT(state, w, s, n);
                const SlotRecord& slot = state.Slots[g];
                if (slot.photo < 0) continue;
                // Runs before the slot's fields are read, so the printed rectangle and sizes are
                // the ones it leaves.
                prepareSlot(state, g, w, s, QString());
                std::printf(
                    "%s %d %d %d %d %d %d %s\n",
                    qPrintable(state.AlbumPath + QLatin1Char('/') + state.Photos[slot.photo].fileName),
                    slot.srcX, slot.srcY, slot.srcWidth, slot.srcHeight, slot.outWidth, slot.outHeight,
                    qPrintable(slot.name));
            }
        }
    }
    return 0;
}

} // namespace

// Each command needs its exact count of arguments, except single and kinds, whose RUNS defaults to
// 7 and 5. A missing command gives an empty string and falls through to the usage text with exit
// code 2.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString command = args.value(1);
    if (command == QStringLiteral("single") && args.size() >= 3)
        return single(args[2], args.value(3, QStringLiteral("7")).toInt());
    if (command == QStringLiteral("album") && args.size() == 3) return album(args[2]);
    if (command == QStringLiteral("tag") && args.size() == 4) return tagAlbum(args[2], args[3]);
    if (command == QStringLiteral("template") && args.size() == 3) return templateProject(args[2]);
    if (command == QStringLiteral("jobs") && args.size() == 5) return jobs(args[2], args[3], args[4]);
    if (command == QStringLiteral("thumbs") && args.size() == 3) return thumbs(args[2]);
    if (command == QStringLiteral("kinds") && args.size() >= 3)
        return kinds(args[2], args.value(3, QStringLiteral("5")).toInt());
    std::fprintf(
        stderr,
        "usage: %s single DIR [RUNS] | album DIR | tag SRC DST | template DIR | jobs PROJECT LIBRARY "
        "SETTINGS | thumbs DIR | kinds DIR [RUNS]\n",
        argv[0]);
    return 2;
}
