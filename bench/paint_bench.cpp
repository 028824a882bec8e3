// How long the desktop's interactions take to repaint: the real main window, offscreen, over an album of
// 200 and of 2000 photos and a work of 60 positions, at 1440 x 900. Prints milliseconds per step; the
// steps that change the work include recording them in its history. Then how long the large crop view
// takes to open on a 12 and a 24 MP photo.
// With "import ALBUM [first]": how soon the window's import of a real album is usable and has every picture
// (and faces), cold and warm cache, against an import that decodes everything at once; and the interaction
// steps while the pictures are still coming.
#include "album/album_import.h"
#include "album/album_pictures.h"
#include "album/strip.h"
#include "core/busy.h"
#include "core/geometry.h"
#include "crop/assignment.h"
#include "crop/canvas.h"
#include "crop/crop_geometry.h"
#include "crop/crop_view.h"
#include "crop/work_templates.h"
#include "history/undo_redo.h"
#include "imaging/jpeg_codec.h"
#include "shell/crop_dialog.h"
#include "shell/main_window.h"
#include "shell/qt_ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace zanfold;

namespace {

// A photo as import leaves it: a 200 x 133 thumbnail of a 6000 x 4000 picture, drawn so that scaling has
// real work to do.
PhotoRecord photo(int i) {
    PhotoRecord p;
    p.index = i;
    p.hasImage = true;
    p.width = 6000;
    p.height = 4000;
    p.thumbWidth = 6000;
    p.thumbHeight = 4000;
    ZF_GETZOOM(200, 200, p.thumbWidth, p.thumbHeight);
    p.stripWidth = p.thumbWidth;
    p.stripHeight = p.thumbHeight;
    ZF_GETZOOM(100, 100, p.stripWidth, p.stripHeight);
    p.thumb = QImage(p.thumbWidth, p.thumbHeight, QImage::Format_RGB32);
    QPainter painter(&p.thumb);
    QLinearGradient gradient(0, 0, p.thumbWidth, p.thumbHeight);
    gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 180, 220));
    gradient.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 90));
    painter.fillRect(p.thumb.rect(), gradient);
    p.fileName = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    return p;
}

// Milliseconds per step: the step's own work and the repaint it asks for, flushed as the event loop would.
double perStep(int steps, const std::function<void(int)>& step) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < steps; ++i) {
        step(i);
        QApplication::processEvents();
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / steps;
}

// A template of `positions` landscape positions (1920 x 1080), taken into the work.
void takeTemplate(AppState& state, Ui& ui, int positions) {
    TemplateRecord t;
    t.pTypeSum = 1;
    t.count = positions;
    t.spec[0] = {'A', 3, 1920, 1080, positions};
    state.Templates.push_back(t);
    state.TemplateNames.append(QStringLiteral("Bench"));
    state.CurrentTemplate = 0;
    CLIP_ADDTEMPLATE(state, ui);
}

// Steps of the user over a work of 60 positions, the first one pressed and zoomed in so its crop can move
// both ways: milliseconds per crop drag step, wheel zoom step and strip scroll by one row.
struct Steps {
    double drag = 0, zoom = 0, stripRow = 0;
};

Steps interact(AppState& state, Ui& ui, MainWindow& window, int steps) {
    const int photos = static_cast<int>(state.Photos.size());
    takeTemplate(state, ui, 60);
    for (int n = 0; n < 60; ++n)
        assignPhoto(state, n % photos, 0, 0, n, 1920, 1080);
    QApplication::processEvents();
    QWidget* canvas = window.canvasPanel();
    const QPoint frame = frameCorner(state, 0) + QPoint(state.FrameWidth / 2, state.FrameHeight / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(frame), QPointF(canvas->mapToGlobal(frame)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    QApplication::processEvents();
    for (int i = 0; i < 6; ++i)
        CLIP_ZOOM(state, ui, true);
    QApplication::processEvents();
    Steps s;
    s.drag = perStep(steps, [&](int i) {
        const QPoint at = frame + QPoint(i % 2 ? 0 : 1, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(canvas->mapToGlobal(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    });
    s.zoom = perStep(steps, [&](int i) {
        QWheelEvent wheel(QPointF(frame), QPointF(canvas->mapToGlobal(frame)), QPoint(),
                          QPoint(0, i % 2 ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(canvas, &wheel);
    });
    QScrollBar* stripBar = nullptr;
    for (QScrollBar* bar : window.findChildren<QScrollBar*>())
        if (bar != window.canvasScrollBar() && bar->isVisible()) stripBar = bar;
    if (stripBar)
        s.stripRow = perStep(steps, [&](int i) {
            stripBar->triggerAction(i % 2 ? QAbstractSlider::SliderSingleStepSub
                                          : QAbstractSlider::SliderSingleStepAdd);
        });
    return s;
}

// The real main window over its real Ui, at 1440 x 900.
struct BenchWindow {
    AppState state;
    QtUi ui{state};
    MainWindow window{state, ui};
    BenchWindow() {
        ui.attach(&window);
        window.resize(1440, 900);
        window.show();
    }
};

struct Figures {
    double drag = 0, zoom = 0, undoRedo = 0, stripRow = 0, fullCanvas = 0, fullStrip = 0;
};

Figures measure(int photos) {
    BenchWindow bench;
    auto& [state, ui, window] = bench;
    for (int i = 0; i < photos; ++i)
        state.Photos.push_back(photo(i));
    state.AlbumOrientCount = {photos, 0, 0};
    window.refreshStrip();
    Figures f;
    const Steps steps = interact(state, ui, window, 400);
    f.drag = steps.drag;
    f.zoom = steps.zoom;
    f.stripRow = steps.stripRow;
    // The zooms were one step of the history: taken back and done again, the window laid out each time.
    f.undoRedo = perStep(200, [&](int i) { i % 2 ? REDO(state, ui) : UNDO(state, ui); });
    f.fullCanvas = perStep(200, [&](int) { window.canvasPanel()->repaint(); });
    f.fullStrip = perStep(200, [&](int) { window.stripPanel()->repaint(); });
    return f;
}

// A camera-like JPEG: smooth light with fine grain, so the decoder has real detail to read.
QString writePhoto(const QString& folder, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB888);
    QRandomGenerator noise(width);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int grain = static_cast<int>(noise.bounded(24));
            row[3 * x] = static_cast<uchar>(std::min(255, x * 200 / width + grain));
            row[3 * x + 1] = static_cast<uchar>(std::min(255, y * 200 / height + grain));
            row[3 * x + 2] = static_cast<uchar>(std::min(255, 90 + grain));
        }
    }
    const QString path = QStringLiteral("%1/%2x%3.jpg").arg(folder).arg(width).arg(height);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(encodeJpeg(picture, 92));
    return path;
}

struct ViewFigures {
    double open = 0;     // construction to the first painted frame, median of runs
    double decode2x = 0; // the decode alone for a screen at 200 %
    QSize decoded;
};

// The dialog as 放大调整 opens it on a 1920 x 1080 screen (80 % of it), the photo's position selected.
ViewFigures measureView(const QString& path) {
    AppState state;
    QtUi ui(state);
    PhotoRecord photo;
    loadPhotoFile(photo, path, photoLoad(state, ThumbMode::Fast));
    state.Photos.push_back(photo);
    takeTemplate(state, ui, 1);
    assignPhoto(state, 0, 0, 0, 0, 1920, 1080);
    state.CurrentSlot = 0;
    std::vector<double> runs;
    ViewFigures f;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        CropDialog dialog(state, ui, nullptr);
        dialog.resize(1536, 864);
        dialog.show();
        dialog.pictureView()->repaint();
        runs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        f.decoded = dialog.pictureView()->decodedSize();
        const QSize shown = dialog.pictureView()->size();
        dialog.close();
        if (i == 0) {
            timer.restart();
            QString error;
            cropViewPicture(state, state.Photos[0], cropViewDecodeSize(state.Photos[0], shown, 2.0), &error);
            f.decode2x = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        }
    }
    std::sort(runs.begin(), runs.end());
    f.open = runs[runs.size() / 2];
    return f;
}

struct ImportFigures {
    double usable = 0, first = 0, last = 0; // ms from the import command
    double cpu = 0;                         // seconds of processor time of the whole process
    Steps steps;                            // while the pictures came (0: they were all there)
    int photos = 0;
};

// The event loop as the window runs it, sleeping between events, for about `milliseconds`.
void runEventLoop(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// After the import: the event loop until every picture is in, with the user working meanwhile (a drag,
// zooms and strip scrolls, measured), or until the first picture shows.
enum class Then { AllPictures, WorkMeanwhile, FirstPicture };

// The import as the window runs it, then what `then` says.
ImportFigures measureImport(const QString& album, const QString& cache, PictureMode mode, bool faces,
                            Then then) {
    BenchWindow bench;
    auto& [state, ui, window] = bench;
    state.Pictures = mode;
    state.ThumbCacheFile = cache;
    state.settings.FaceCrop = faces ? 1 : 0;
    QApplication::processEvents();
    ImportFigures f;
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpu = std::clock();
    runExclusive(state, ui, [&] { ALBUM_OPEN(state, ui, album, false); });
    f.usable = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    f.photos = static_cast<int>(state.Photos.size());
    auto arrived = [&] {
        return std::any_of(state.Photos.begin(), state.Photos.end(),
                           [](const PhotoRecord& p) { return !p.thumb.isNull() || !p.preview.isNull(); });
    };
    while (!arrived())
        runEventLoop(2);
    f.first = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (then == Then::FirstPicture) {
        stopPictures(state, ui);
        return f;
    }
    if (then == Then::WorkMeanwhile && picturesRunning(state)) f.steps = interact(state, ui, window, 200);
    while (picturesRunning(state))
        runEventLoop(20);
    f.last = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    f.cpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    stopPictures(state, ui);
    return f;
}

// With `firstOnly`, the time to the first picture of a cold import alone.
int importFigures(const QString& album, bool firstOnly) {
    std::printf("Importing %s in the window (offscreen, 1440 x 900), ms from the command\n\n",
                qPrintable(album));
    std::printf("%-52s %7s %8s %8s %9s %7s %7s %7s %7s\n", "", "photos", "usable", "1st pic", "all pics",
                "cpu s", "drag", "zoom", "strip");
    for (const bool faces : {false, true}) {
        QTemporaryDir caches;
        const QString cache = caches.filePath(QStringLiteral("thumbnails.sqlite"));
        const QString fresh = caches.filePath(QStringLiteral("fresh.sqlite"));
        const struct {
            const char* name;
            PictureMode mode;
            QString cache;
            Then then;
        } runs[] = {{"all at once (as before), cold cache", PictureMode::AtOnce, fresh, Then::AllPictures},
                    {"two stages, cold cache", PictureMode::Background, cache, Then::AllPictures},
                    {"two stages, cold cache, the user working meanwhile", PictureMode::Background, QString(),
                     Then::WorkMeanwhile},
                    {"two stages, warm cache", PictureMode::Background, cache, Then::AllPictures}};
        for (const auto& run : runs) {
            if (faces && run.then == Then::WorkMeanwhile) continue;
            if (firstOnly && (faces || &run != &runs[1])) continue;
            const ImportFigures f =
                measureImport(album, run.cache, run.mode, faces, firstOnly ? Then::FirstPicture : run.then);
            std::printf(
                "%-52s %7d %8.0f %8.0f %9.0f %7.1f %7.3f %7.3f %7.3f\n",
                qPrintable(QString::fromLatin1(run.name) + (faces ? QStringLiteral(", faces") : QString())),
                f.photos, f.usable, f.first, f.last, f.cpu, f.steps.drag, f.steps.zoom, f.steps.stripRow);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "import")
        return importFigures(QString::fromLocal8Bit(argv[2]), argc > 3 && QByteArray(argv[3]) == "first");
    measure(200); // warms the caches, fonts and the backing store up
    const Figures small = measure(200);
    const Figures large = measure(2000);
    std::printf("Interaction repaints, main window 1440 x 900 offscreen, 60 positions\n\n");
    std::printf("%-40s %12s %12s\n", "ms per step", "200 photos", "2000 photos");
    const struct {
        const char* name;
        double Figures::*field;
    } rows[] = {{"crop drag step (its cell)", &Figures::drag},
                {"wheel zoom step (its cell, recorded)", &Figures::zoom},
                {"undo or redo of the zoom step", &Figures::undoRedo},
                {"strip scroll by one row", &Figures::stripRow},
                {"full canvas repaint", &Figures::fullCanvas},
                {"full strip repaint", &Figures::fullStrip}};
    for (const auto& row : rows)
        std::printf("%-40s %12.3f %12.3f\n", row.name, small.*row.field, large.*row.field);

    QTemporaryDir folder;
    std::printf("\nOpening 放大调整 (dialog 1536 x 864, to its first painted frame; median of 7)\n\n");
    std::printf("%-12s %14s %12s %22s\n", "photo", "decoded at", "open ms", "decode ms at 200 %");
    for (const QSize size : {QSize(4000, 3000), QSize(6000, 4000)}) {
        const ViewFigures f = measureView(writePhoto(folder.path(), size.width(), size.height()));
        std::printf("%2d MP        %7d x %-5d %12.1f %22.1f\n", size.width() * size.height() / 1000000,
                    f.decoded.width(), f.decoded.height(), f.open, f.decode2x);
    }
    return 0;
}
