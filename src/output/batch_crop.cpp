/*
 * Writes the cropped JPEG files, either for every position of the work (CLIP_BEGIN) or for the
 * current one (CLIP_ONE). The batch first refuses when the output folder setting has a problem or
 * any position is empty. prepareSlot then fixes each slot's output size, folder and source
 * rectangle, and jobFor copies them into a CropJob, so the worker threads read only the jobs. The
 * batch waits for photos still being read, asks once about a preflight report, makes any template
 * copies, and renders and saves in parallel with progress and cancel. Written files are recorded
 * per folder even after a cancel, and one closing message names failures, skipped positions,
 * incomplete copies and problem photos.
 */
#include "output/batch_crop.h"

#include "album/album_pictures.h"
#include "core/geometry.h"
#include "core/text.h"
#include "core/worker_pool.h"
#include "crop/canvas.h"
#include "crop/crop_geometry.h"
#include "crop/slots.h"
#include "imaging/image_save.h"
#include "imaging/picture.h"
#include "imaging/regular_file.h"
#include "output/batch_record.h"
#include "output/preflight.h"
#include "output/template_copy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace zanfold {

namespace {

// One file to write, copied out of the work so that the workers never read what the window may change.
struct CropJob {
    ImageSource source;
    bool manageColour = true;
    QRect rect;
    QSize size;
    QString file;
    // An index into WorkTemplates; it selects the job's folder error and the work for its position
    // label.
    int work = 0;
    // Holds the global slot index from CLIP_GETSLOT; the preflight's changedSlots is matched
    // against it.
    int slot = 0; // the position, to name it
};

// Reads the rectangle, size and folder that prepareSlot stored, so prepareSlot must run first for
// the same slot.
CropJob jobFor(const AppState& state, int g, int w, bool manageColour) {
    const SlotRecord& slot = state.Slots[g];
    return {state.Photos[slot.photo].image,
            manageColour,
            QRect(slot.srcX, slot.srcY, slot.srcWidth, slot.srcHeight),
            QSize(slot.outWidth, slot.outHeight),
            slot.outFolder + slot.name + QStringLiteral(".jpg"),
            w,
            g};
}

// Why one file was not written: the photo could not be read (`photo` set), or the output file failed.
struct JobFailure {
    FileError error;
    bool photo = false;
    bool failed() const { return error.failed(); }
};

// What the photo's decode met on the way, for a photo imported from its header alone.
struct DecodeNotes {
    bool damaged = false;
    bool profileUnusable = false;
};

// Renders and then saves. When notes is given it receives the decode's marks, even for a render
// that failed.
JobFailure writeJob(const CropJob& job, QRgb background, int quality, DecodeNotes* notes = nullptr) {
    const Rendered image =
        renderCrop(job.source, job.rect, job.size.width(), job.size.height(), background, job.manageColour);
    if (notes) *notes = {image.damaged, image.profileUnusable};
    // A failed render is blamed on the photo and reported as EIO with the render's error text.
    if (!image.ok()) return {{EIO, image.error}, true};
    FileError reason;
    // A nonzero result from GDIPLUSSAVEJPEG is an output-file failure, carrying the reason it
    // filled in.
    if (GDIPLUSSAVEJPEG(image.image, job.file, quality, &reason) != 0) return {reason, false};
    return {};
}

// How a failed file is told: the photo and the system's reason when the photo was the problem, else the
// output file and its error.
QString failureText(const QString& lead, const CropJob& job, const JobFailure& failure) {
    if (failure.photo)
        return lead + QStringLiteral("\n照片无法读取：") + QDir::toNativeSeparators(job.source.file) +
               QStringLiteral("\n") + failure.error.description;
    return errorText(lead + QDir::toNativeSeparators(job.file), failure.error);
}

// Makes the folder when it is missing; the reason when that fails.
FileError ensureFolder(const QString& folder) {
    // An existing folder returns a FileError that has not failed, without trying to make the
    // folder.
    if (AFXFOLDEREXISTS(folder)) return {};
    return ZF_MAKEDIR(folder);
}

// Makes the new template copies, with progress and cancel; each file that could not be copied joins
// `failures` ("file：reason"), and a copy that got every file is marked finished. False when cancelled.
bool copyTemplates(AppState& state, Ui& ui, const std::vector<TemplateCopy>& copies, QStringList& failures) {
    // The files of every copy go into one flat list, so that one parallel run and one progress
    // count cover them all.
    std::vector<std::pair<QString, QString>> files;
    for (const TemplateCopy& c : copies) {
        // A folder that cannot be made is reported, but copying still goes on.
        for (const QString& folder : c.folders)
            if (const FileError e = ensureFolder(folder); e.failed())
                failures << QDir::toNativeSeparators(folder) + QStringLiteral("：") + e.description;
        files.insert(files.end(), c.files.begin(), c.files.end());
    }
    const int total = static_cast<int>(files.size());
    std::vector<FileError> errors(total);
    if (total > 0) {
        ui.setStatus(1, QStringLiteral("正在复制模板文件夹，请稍后..."));
        // Cancel is offered only while the copies run and is turned off before the crops start.
        state.CancelOffered = true;
        ui.progress(0, total);
        // Each worker writes only its own errors[i], so no lock is needed.
        const bool cancelled = runParallel(
            total, state.JobCount > 0 ? state.JobCount : workerCount(),
            [&](int i) { errors[i] = copyTemplateFile(files[i].first, files[i].second); }, ui,
            [&](int done) { ui.progress(done, total); }, &state.CancelRequested);
        state.CancelOffered = false;
        ui.hideProgress();
        // Cancelling the copies cancels the whole batch before any crop is written.
        if (cancelled) {
            ui.setStatus(1, QStringLiteral("裁图已取消"));
            ui.message(QStringLiteral("裁图已取消：模板副本没有复制完，没有写入裁出的图片。"), Icon::Warning);
            return false;
        }
    }
    QSet<QString> incomplete;
    for (int i = 0; i < total; ++i) {
        if (!errors[i].failed()) continue;
        failures << QDir::toNativeSeparators(files[i].second) + QStringLiteral("：") + errors[i].description;
        // Destination paths are collected, so a copy counts as whole only when none of its
        // destinations failed.
        incomplete.insert(files[i].second);
    }
    for (const TemplateCopy& c : copies) {
        // Copies that copy nothing, and copies that already existed, are not finished here.
        if (!c.copies() || c.existing) continue;
        const bool whole = std::none_of(c.files.begin(), c.files.end(),
                                        [&](const auto& f) { return incomplete.contains(f.second); });
        if (!whole) continue;
        if (const FileError e = finishTemplateCopy(c); e.failed())
            failures << QDir::toNativeSeparators(c.copy) + QStringLiteral("：") + e.description;
    }
    return true;
}

} // namespace

QString outputAlbumName(const QString& albumPath, bool batch) {
    // Takes the last path component. In a batch the extension is cut too: "/x/album.zf" gives
    // "album", and outside a batch it gives "album.zf". A name without a dot is kept whole.
    const QString last = albumPath.mid(albumPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (!batch) return last;
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? last.left(dot) : last;
}

QString templateFolder(const AppState& state, int w, bool batch) {
    const QString album = outputAlbumName(state.AlbumPath, batch);
    const QString base =
        state.settings.UseOutFolder ? trimmedFolder(state.settings.OutFolder) : state.AlbumPath;
    const QString root = base + QLatin1Char('/') + album;
    const int t = state.WorkTemplates[w].template_;
    // A template taken into the work again writes its copy beside the first, never over it.
    const int copy =
        1 + static_cast<int>(std::count_if(state.WorkTemplates.begin(), state.WorkTemplates.begin() + w,
                                           [t](const WorkTemplate& other) { return other.template_ == t; }));
    QString name = state.TemplateNames.value(t);
    if (copy > 1) name += QStringLiteral(" (%1)").arg(copy);
    // OutFolderType joins the root and the template name with '_' into one folder name, as in
    // "/out/album_T", else it nests the template folder inside the root.
    return root + (state.settings.OutFolderType ? QLatin1Char('_') : QLatin1Char('/')) + name;
}

QString emptyPositionsText(const AppState& state, const std::vector<UsageEntry>& empty) {
    auto name = [&](const UsageEntry& e) {
        return QLatin1Char('\'') + state.Slots[CLIP_GETSLOT(state, e.work, e.spec, e.position)].name +
               QLatin1Char('\'');
    };
    if (empty.size() == 1) return name(empty.front()) + QStringLiteral("没有分配照片！");
    // At most ten positions are listed and the rest are only counted: 13 empty positions give ten
    // lines and a count of 3.
    constexpr size_t kShown = 10;
    QStringList lines;
    for (size_t i = 0; i < empty.size() && i < kShown; ++i)
        lines << positionLabel(state, empty[i].work,
                               CLIP_GETSLOT(state, empty[i].work, empty[i].spec, empty[i].position));
    if (empty.size() > kShown) lines << QStringLiteral("……（另有 %1 个）").arg(empty.size() - kShown);
    return QStringLiteral("有 %1 个位置没有分配照片！\n\n").arg(empty.size()) + lines.join(QLatin1Char('\n'));
}

QString batchCancelledText(int written, int total) {
    return QStringLiteral("裁图已取消：已写入 %1 个文件，%2 个位置未写入").arg(written).arg(total - written);
}

QString finishedText(qint64 ms) {
    // The milliseconds are padded to three digits, so 2045 ms shows as 2.045.
    return QStringLiteral("裁图完成！用时：%1.%2秒").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QRgb backgroundColour(int c) {
    // Red is in the low byte, then green, then blue: 0x00FF00 gives (0, 255, 0).
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Stores the spec's output size, the folder with a trailing '/', and the source rectangle from
// sourceRect into the slot, ready for jobFor.
void prepareSlot(AppState& state, int g, int w, int s, const QString& folder) {
    SlotRecord& slot = state.Slots[g];
    const SpecRecord& spec = specOf(state, w, s);
    const PhotoRecord& p = state.Photos[slot.photo];
    slot.outWidth = spec.width;
    slot.outHeight = spec.height;
    slot.outFolder = folder + QLatin1Char('/');
    const QRect source = sourceRect(p, slot);
    slot.srcX = source.x();
    slot.srcY = source.y();
    slot.srcWidth = source.width();
    slot.srcHeight = source.height();
}

// Returns 1 only when every job was written, none was skipped and every copy is complete; every
// other outcome returns 0.
int CLIP_BEGIN(AppState& state, Ui& ui, int* filesWritten) {
    // The count stays 0 unless the batch reaches its closing messages.
    if (filesWritten) *filesWritten = 0;
    const int works = static_cast<int>(state.WorkTemplates.size());
    if (works == 0) return 0;
    if (const QString problem = outFolderProblem(state.settings); !problem.isEmpty()) {
        ui.message(problem, Icon::Exclamation);
        return 0;
    }
    // Every empty position is named at once, before anything is asked or written.
    std::vector<UsageEntry> empty;
    for (int w = 0; w < works; ++w) {
        const TemplateRecord& t = templateOf(state, w);
        for (int s = 0; s < t.pTypeSum; ++s)
            for (int n = 0; n < t.spec[s].count; ++n)
                if (state.Slots[CLIP_GETSLOT(state, w, s, n)].photo < 0) empty.push_back({w, s, n});
    }
    if (!empty.empty()) {
        ui.message(emptyPositionsText(state, empty), Icon::Warning);
        // The first empty position is selected, so the user lands on it.
        CLIP_SELECT(state, ui, empty.front().work, empty.front().spec, empty.front().position);
        return 0;
    }
    if (!confirm(ui, QStringLiteral("确信要开始裁图吗？"), Answer::Ok)) return 0;
    ui.setStatus(1, QStringLiteral("正在裁图，请稍后..."));

    std::vector<CropJob> jobs;
    std::vector<FileError> folderErrors(works);
    QString lastFolder;
    QStringList outputFolders;
    for (int w = 0; w < works; ++w)
        outputFolders << templateFolder(state, w, true);
    // Ready-to-render copies: each template's folder becomes its output folder, the crops go into its 照片.
    const std::vector<TemplateCopy> copies =
        state.settings.TemplateCopy ? planTemplateCopies(state, outputFolders) : std::vector<TemplateCopy>{};
    for (int w = 0; w < works; ++w) {
        // With copies, the crops go into each copy's crop folder, and the folder opened at the end
        // is the copy itself.
        const QString folder = copies.empty() ? outputFolders[w] : copies[w].cropFolder();
        lastFolder = copies.empty() ? folder : copies[w].copy;
        // A folder that cannot be made is not reported here. Instead, each of its jobs fails with
        // this error in the workers.
        folderErrors[w] = ensureFolder(folder);
        const TemplateRecord& t = templateOf(state, w);
        for (int s = 0; s < t.pTypeSum; ++s) {
            for (int n = 0; n < t.spec[s].count; ++n) {
                const int g = CLIP_GETSLOT(state, w, s, n);
                // The slots are updated even when the batch is declined or cancelled later.
                prepareSlot(state, g, w, s, folder);
                jobs.push_back(jobFor(state, g, w, state.settings.ColorManage != 0));
            }
        }
    }
    // The damaged marks come with the pictures: the photos in use that are still being read go first.
    std::vector<int> used;
    for (const SlotRecord& slot : state.Slots)
        if (slot.photo >= 0) used.push_back(slot.photo);
    std::sort(used.begin(), used.end());
    // Sorting and removing duplicates means each photo is waited for once.
    used.erase(std::unique(used.begin(), used.end()), used.end());
    // Cancelling the wait ends the batch before anything is written.
    if (!waitForPictures(state, ui, used, false)) {
        ui.setStatus(1, QStringLiteral("裁图已取消"));
        return 0;
    }
    // Nothing surprising is delivered unasked: soft enlargements and damaged photos come first.
    PreflightReport report = preflightCheck(state);
    QStringList targets;
    for (const CropJob& job : jobs)
        if (copies.empty() || !copies[job.work].copies()) targets << job.file;
    report.overwritten = foreignFiles(state.AlbumPath, targets);
    // A new copy goes where nothing of the same name may be; an existing one is updated, as said here.
    for (const TemplateCopy& c : copies) {
        if (!c.problem.isEmpty()) report.copyProblems << c.problem;
        if (c.existing) report.updatedCopies << c.copy;
        for (const auto& [from, to] : c.files)
            if (QFileInfo::exists(to)) report.overwritten << to;
    }
    // The question is skipped when the report has nothing worth asking, and its default answer is
    // No.
    if (report.worthAsking() &&
        ui.message(preflightText(report), Icon::Question, Buttons::YesNo, {}, Answer::No) != Answer::Yes) {
        ui.setStatus(1, QString());
        return 0;
    }
    QStringList damaged = report.damaged;
    QStringList copyFailures = report.copyProblems;
    if (!copyTemplates(state, ui, copies, copyFailures)) return 0;
    // Positions whose photo changed since it was read are left as they are on disk.
    std::erase_if(jobs, [&](const CropJob& job) {
        return std::find(report.changedSlots.begin(), report.changedSlots.end(), job.slot) !=
               report.changedSlots.end();
    });

    const int total = static_cast<int>(jobs.size());
    state.CancelOffered = true;
    ui.progress(0, total);
    QElapsedTimer timer;
    timer.start();
    const QRgb background = backgroundColour(state.settings.BackColor);
    const int quality = state.settings.JpegQuality;
    std::mutex failureLock;
    // char rather than vector<bool>, whose packed bits would let writes from different threads to
    // neighbouring marks race.
    std::vector<char> written(total, 0); // each worker sets only its own job's mark
    std::vector<DecodeNotes> decodes(total);
    int failed = 0;
    // Starting at total, past every index, makes the lowest failing index win whatever the
    // finishing order: failures at 7 and then 3 leave 3.
    int firstFailed = total;
    JobFailure firstError;
    const bool cancelled = runParallel(
        total, state.JobCount > 0 ? state.JobCount : workerCount(),
        [&](int i) {
            const CropJob& job = jobs[i];
            // A job whose folder could not be made fails without rendering, reported as an
            // output-file failure.
            const JobFailure error = folderErrors[job.work].failed()
                                         ? JobFailure{folderErrors[job.work], false}
                                         : writeJob(job, background, quality, &decodes[i]);
            if (!error.failed()) {
                written[i] = 1;
                return;
            }
            // Only failures take the lock, because the counter and the first failure are shared
            // between workers.
            std::lock_guard lock(failureLock);
            ++failed;
            if (i < firstFailed) {
                firstFailed = i;
                firstError = error;
            }
        },
        ui, [&](int done) { ui.progress(done, total); }, &state.CancelRequested);
    state.CancelOffered = false;
    const qint64 elapsed = timer.elapsed();
    // The files written are this work's from now on, whether or not the batch went to its end.
    std::map<QString, QStringList> writtenIn;
    // Files are grouped by folder, so that each folder gets one batch record listing its names.
    for (int i = 0; i < total; ++i)
        if (written[i])
            writtenIn[QFileInfo(jobs[i].file).absolutePath()] << QFileInfo(jobs[i].file).fileName();
    for (const auto& [folder, names] : writtenIn)
        if (const FileError error = writeBatchRecord(folder, state.AlbumPath, names); error.failed())
            ui.message(
                errorText(QStringLiteral("无法记录这次裁图写入的文件（下次裁图时会再次询问是否覆盖）："),
                          error) +
                    QLatin1Char('\n') + QDir::toNativeSeparators(folder),
                Icon::Warning);
    if (cancelled) {
        // The files already written are whole and stay; the rest were never started.
        ui.hideProgress();
        QStringList missing;
        for (int i = 0; i < total; ++i)
            if (!written[i]) missing << positionLabel(state, jobs[i].work, jobs[i].slot);
        const int done = total - static_cast<int>(missing.size());
        ui.setStatus(1, batchCancelledText(done, total));
        ui.message(batchCancelledText(done, total) + QStringLiteral("\n\n未写入的位置：\n") +
                       nameList(missing),
                   Icon::Warning);
        return 0;
    }

    // Photos imported from their headers were not decoded before: what their decodes met is told now.
    QStringList profiles;
    for (int i = 0; i < total; ++i) {
        const PhotoRecord& photo = state.Photos[state.Slots[jobs[i].slot].photo];
        // Each job is its own position: a photo not marked at import is not listed yet.
        const QString position = positionWithPhoto(state, jobs[i].work, jobs[i].slot);
        // Only damage not already marked on the photo record is added; the list began with the
        // preflight's damaged positions.
        if (decodes[i].damaged && !photo.damaged) damaged << position;
        if (decodes[i].profileUnusable && !photo.profileUnusable) profiles << position;
    }
    // What the user finds on disk: every file written, counted once.
    QSet<QString> files;
    // A set, because two jobs may name the same file, and only files that exist afterwards are
    // counted.
    for (int i = 0; i < total; ++i)
        if (written[i] && QFileInfo::exists(jobs[i].file)) files.insert(jobs[i].file);
    if (filesWritten) *filesWritten = static_cast<int>(files.size());
    const QString text = finishedText(elapsed);
    const int skipped = static_cast<int>(report.changedPositions.size());
    const int notCopied = static_cast<int>(copyFailures.size());
    // A batch that left files unwritten or copies incomplete is not finished, and never says so.
    ui.setStatus(1, failed + skipped == 0 && notCopied == 0 ? text
                    : failed + skipped > 0
                        ? QStringLiteral("裁图未完成：%1 个文件未能写入").arg(failed + skipped)
                        : QStringLiteral("裁图未完成：模板副本不完整"));
    ui.hideProgress();
    // lastFolder holds the last work's output folder, or its copy.
    if (state.settings.OpenFolder) ZF_OPENFOLDER(ui, lastFolder);
    const QString damagedNote =
        damaged.isEmpty() ? QString()
                          : QStringLiteral("\n\n有 %1 个位置使用了已损坏的照片，裁出的图片可能有灰色区域：\n")
                                    .arg(damaged.size()) +
                                nameList(damaged);
    const QString profileNote =
        profiles.isEmpty()
            ? QString()
            : QStringLiteral("\n\n有 %1 个位置的照片颜色配置文件无法使用，已按照片中的原始数值裁切：\n")
                      .arg(profiles.size()) +
                  nameList(profiles);
    const QString skippedNote =
        skipped == 0
            ? QString()
            : QStringLiteral("\n\n有 %1 个位置没有写入，它们的照片在读入后已被修改或移走：\n").arg(skipped) +
                  nameList(report.changedPositions);
    const QString copyNote =
        notCopied == 0 ? QString()
                       : QStringLiteral("\n\n模板副本不完整，以下文件未能复制：\n") + nameList(copyFailures);
    const QString notes = damagedNote + profileNote;
    // When only copies failed, the copy note leads the message and the batch counts as unfinished.
    if (notCopied > 0 && failed + skipped == 0) {
        ui.message(QStringLiteral("裁图未完成。") + copyNote + notes, Icon::Warning);
        return 0;
    }
    if (failed > 0) {
        const QString lead = QStringLiteral("裁图未完成：有 %1 个文件未能写入，第一个是：\n").arg(failed);
        ui.message(failureText(lead, jobs[firstFailed], firstError) + skippedNote + copyNote + notes,
                   Icon::Warning);
    } else if (skipped > 0) {
        ui.message(QStringLiteral("裁图未完成。") + skippedNote + copyNote + notes, Icon::Warning);
    } else if (!notes.isEmpty()) {
        ui.message(text + notes, Icon::Warning);
    } else if (state.settings.FinishAsk) {
        ui.message(text, Icon::Information);
    }
    // With copy failures alone the function has already returned 0, so reaching 1 here means
    // nothing failed or was skipped.
    return failed + skipped == 0 ? 1 : 0;
}

int CLIP_ONE(AppState& state, Ui& ui) {
    const int g = currentSlotIndex(state);
    // Without a current position, or with a position that has no photo, nothing is written.
    if (g < 0 || state.Slots[g].photo < 0) return 0;
    if (const QString problem = outFolderProblem(state.settings); !problem.isEmpty()) {
        ui.message(problem, Icon::Exclamation);
        return 0;
    }
    const PhotoRecord& photo = state.Photos[state.Slots[g].photo];
    // A single crop has no preflight, so a changed photo is checked for here directly.
    if (changedSinceRead(photo.image)) {
        ui.message(QStringLiteral(
                       "这个位置没有写入：它的照片在读入后已被修改或移走（请先“更新照片”并检查裁图）：\n") +
                       QDir::toNativeSeparators(photo.image.file),
                   Icon::Warning);
        return 0;
    }
    // Outside a batch the album name keeps its extension in the folder name, and no template copy
    // is made.
    const QString folder = templateFolder(state, state.CurrentWork, false);
    // The folder error is held, and prepareSlot and jobFor still run, so the failure message can
    // name the planned file.
    JobFailure error{ensureFolder(folder), false};
    prepareSlot(state, g, state.CurrentWork, state.CurrentSpec, folder);
    const CropJob job = jobFor(state, g, state.CurrentWork, state.settings.ColorManage != 0);
    if (!error.failed())
        error = writeJob(job, backgroundColour(state.settings.BackColor), state.settings.JpegQuality);
    if (error.failed()) {
        ui.message(failureText(QStringLiteral("裁图失败："), job, error), Icon::Warning);
        return 0;
    }
    // Only damage already marked on the photo record is reported, since this write does not ask
    // for the decode's marks.
    if (photo.damaged)
        ui.message(QStringLiteral("裁图完成！\n\n这个位置使用的照片已损坏，裁出的图片可能有灰色区域：\n") +
                       photo.fileName,
                   Icon::Warning);
    else if (state.settings.FinishAsk)
        ui.message(QStringLiteral("裁图完成！"), Icon::Information);
    return 1;
}

} // namespace zanfold
