/*
 * Carries out the actions on the selected photo (CurrentPhoto): turning, reloading, deleting,
 * opening, finding unused photos and freeing its positions. Positions in Slots point at photos by
 * their place in Photos. Whenever Photos is reordered or shortened, each record's index still
 * holds its old place, so CLIP_REMAP has to run before PHOTO_UPINDEX renumbers the records.
 * AlbumOrientCount is kept in step with each record's orient by moveToGroup and by removal, and
 * regroup puts a photo whose group changed into place and keeps it selected.
 */
#include "album/photo_ops.h"

#include "album/album_import.h"
#include "album/photo_order.h"
#include "core/geometry.h"
#include "crop/assignment.h"
#include "crop/face_crop.h"
#include "crop/slots.h"
#include "imaging/faces.h"
#include "imaging/file_utils.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"

#include <algorithm>

namespace zanfold {

namespace {

// CurrentPhoto is set to -1 when nothing is selected, and any value outside Photos counts as no
// selection too.
bool hasSelection(const AppState& state) {
    return state.CurrentPhoto >= 0 && state.CurrentPhoto < static_cast<int>(state.Photos.size());
}

QString photoPath(const AppState& state, const PhotoRecord& p) {
    return state.AlbumPath + QLatin1Char('/') + p.fileName;
}

// After the selected photo changed its orientation: reorder, follow it, re-point the positions.
void regroup(AppState& state, Ui& ui) {
    const QString name = state.Photos[state.CurrentPhoto].fileName;
    // Sorting stably and only by orientation keeps every photo's place relative to the others of
    // its group. Outside time order, the turned photo lands in its new group where its old place
    // puts it.
    std::stable_sort(state.Photos.begin(), state.Photos.end(),
                     [](const PhotoRecord& a, const PhotoRecord& b) { return a.orient < b.orient; });
    auto found = std::find_if(state.Photos.begin(), state.Photos.end(),
                              [&](const PhotoRecord& p) { return p.fileName == name; });
    if (state.settings.PhotoOrder == 1) {
        // In time order the photo takes its place by time in the new group; the others stay where they are.
        PhotoRecord moved = std::move(*found);
        state.Photos.erase(found);
        // Finds the first record that should follow it: one of a later group, or one of its own
        // group that photoBefore ranks after it. Inserting there gives its time position.
        found = std::find_if(state.Photos.begin(), state.Photos.end(), [&](const PhotoRecord& p) {
            return p.orient > moved.orient || (p.orient == moved.orient && photoBefore(state, moved, p));
        });
        found = state.Photos.insert(found, std::move(moved));
    }
    state.CurrentPhoto = static_cast<int>(found - state.Photos.begin());
    ALBUM_UPDATEINFO(state, ui, 2);
    ui.showPhoto(state.CurrentPhoto);
    // CLIP_REMAP runs while index still gives each record's place before the sort. PHOTO_UPINDEX
    // afterwards makes index match the new places for the next reorder.
    CLIP_REMAP(state, ui);
    PHOTO_UPINDEX(state);
}

void moveToGroup(AppState& state, PhotoRecord& p, int orient) {
    --state.AlbumOrientCount[p.orient];
    p.orient = orient;
    ++state.AlbumOrientCount[p.orient];
}

void removeSelected(AppState& state, Ui& ui) {
    // The positions holding it are emptied while CurrentPhoto still names it. After the erase,
    // CLIP_REMAP finds no new place for its old index either.
    PHOTO_NOUSE(state);
    --state.AlbumOrientCount[state.Photos[state.CurrentPhoto].orient];
    state.Photos.erase(state.Photos.begin() + state.CurrentPhoto);
    state.CurrentPhoto = -1;
    state.SearchHit = -1;
    CLIP_REMAP(state, ui);
    PHOTO_UPINDEX(state);
    ui.redraw(View::Strip);
    ALBUM_UPDATEINFO(state, ui, 0);
}

} // namespace

int ZF_GETPHOTOTYPE(int width, int height) {
    return PHOTO_GETTYPE(width, height);
}

void PHOTO_UPINDEX(AppState& state) {
    for (int i = 0; i < static_cast<int>(state.Photos.size()); ++i)
        state.Photos[i].index = i;
}

std::vector<UsageEntry> ALBUM_GETUSES(const AppState& state) {
    // A photo whose use count is zero gives no uses, even if its usage text is not empty.
    if (!hasSelection(state) || state.Photos[state.CurrentPhoto].useCount == 0) return {};
    return parseUsage(state.Photos[state.CurrentPhoto].usage);
}

int PHOTO_NOUSE(AppState& state) {
    if (!hasSelection(state)) return -1;
    PhotoRecord& photo = state.Photos[state.CurrentPhoto];
    const int uses = photo.useCount;
    for (const UsageEntry& e : positionsOf(state, state.CurrentPhoto))
        state.Slots[CLIP_GETSLOT(state, e.work, e.spec, e.position)].photo = -1;
    photo.useCount = 0;
    photo.usage.clear();
    // Gives -1 both without a selection and for a photo that had no uses; a photo used twice gives
    // 1.
    return uses - 1;
}

void PHOTO_DELETE(AppState& state, Ui& ui) {
    if (!hasSelection(state)) return;
    if (!confirm(ui, QStringLiteral("确信要删除这个照片吗？"), Answer::Cancel)) return;
    removeSelected(state, ui);
}

void PHOTO_VIEW(const AppState& state, Ui& ui) {
    if (hasSelection(state)) AFXOPENFILE(ui, photoPath(state, state.Photos[state.CurrentPhoto]));
}

void turnThumbnails(PhotoRecord& p, int turns) {
    p.thumb = rotateQuarters(p.thumb, turns);
    p.preview = rotateQuarters(p.preview, turns);
    if (p.screenThumb.isNull()) return;
    // The density is read before turning and set on the turned image again, so the screen
    // thumbnail keeps the density it had.
    const double density = p.screenThumb.devicePixelRatio();
    p.screenThumb = rotateQuarters(p.screenThumb, turns);
    p.screenThumb.setDevicePixelRatio(density);
}

void PHOTO_ROTATE(AppState& state, Ui& ui, int turns) {
    if (!hasSelection(state)) return;
    PhotoRecord& p = state.Photos[state.CurrentPhoto];
    // The thumbnail size before any swap, used below to mirror the crops after a half turn.
    const int tw = p.thumbWidth, th = p.thumbHeight;
    turnThumbnails(p, turns);
    // Faces are turned with the size before the swap, the shape they were found in.
    p.faces = turnFaces(p.faces, QSize(p.width, p.height), turns);
    p.image.quarterTurns = (p.image.quarterTurns + turns) % 4;
    const bool quarter = turns % 2 != 0;
    if (quarter) {
        std::swap(p.width, p.height);
        std::swap(p.thumbWidth, p.thumbHeight);
        std::swap(p.stripWidth, p.stripHeight);
    }
    // The photo stays in its positions. A half turn keeps each crop on the same part of the picture; after a
    // quarter turn the old rectangles no longer fit the shape, so each position starts from its initial crop.
    const std::vector<UsageEntry> held = positionsOf(state, state.CurrentPhoto);
    for (const UsageEntry& e : held) {
        SlotRecord& slot = state.Slots[CLIP_GETSLOT(state, e.work, e.spec, e.position)];
        if (quarter) {
            const SpecRecord& spec = specOf(state, e.work, e.spec);
            // initialCrop gets the record after the swap, so the crop fits the new shape.
            const CropRect c = initialCrop(state.settings, spec.width, spec.height, p);
            slot.cropX = c.x;
            slot.cropY = c.y;
            slot.cropWidth = c.width;
            slot.cropHeight = c.height;
        } else {
            // A half turn mirrors each crop on both axes inside the unchanged thumbnail size. With
            // tw 300, a crop at x 20 that is 100 wide moves to x 180.
            slot.cropX = tw - slot.cropX - slot.cropWidth;
            slot.cropY = th - slot.cropY - slot.cropHeight;
        }
    }
    if (quarter) {
        moveToGroup(state, p, ZF_GETPHOTOTYPE(p.width, p.height));
        // regroup also shows the photo, and its CLIP_REMAP redraws the canvas, so only the half
        // turn does both here.
        regroup(state, ui);
    } else {
        ui.showPhoto(state.CurrentPhoto);
        ui.redraw(View::Canvas);
    }
    ui.redraw(View::Strip);
    // Said after the photo's own line, which showing it writes.
    if (!held.empty())
        ui.setStatus(
            1, quarter ? QStringLiteral("照片已旋转：%1 个使用它的位置已重新裁切为默认位置").arg(held.size())
                       : QStringLiteral("照片已旋转：%1 个使用它的位置的裁图框随照片旋转").arg(held.size()));
}

void PHOTO_SAFELOAD(AppState& state, Ui& ui) {
    if (!hasSelection(state)) return;
    PhotoRecord& p = state.Photos[state.CurrentPhoto];
    const QString path = photoPath(state, p);
    // The strip size is taken anew too: the file may now have another shape.
    // Faces known before are looked for again: the file may show others now.
    PhotoLoad load = photoLoad(state, ThumbMode::Safe);
    load.findFaces = load.findFaces || p.facesDetected;
    const QString error = loadPhotoFile(p, path, load);
    if (!error.isEmpty()) {
        // Nothing of the old picture may stay in use: the photo leaves the work and the catalogue.
        ui.message(QStringLiteral("无法读取照片，已从相册中移除：\n\n") + path + QStringLiteral("\n") + error,
                   Icon::Warning);
        removeSelected(state, ui);
        return;
    }
    settleCaptureTime(p);
    rememberThumbnail(state, p, ThumbMode::Safe);
    // Every position that held it is emptied, as on removal, so none keeps a crop made on the
    // picture read before.
    PHOTO_NOUSE(state);
    moveToGroup(state, p, PHOTO_GETTYPE(p.width, p.height));
    // regroup runs even when the group is unchanged, placing the photo again by photoBefore.
    regroup(state, ui);
    ui.redraw(View::Strip);
}

void PHOTO_SEARCH(AppState& state, Ui& ui, bool next) {
    const int count = static_cast<int>(state.Photos.size());
    if (count == 0) return;
    int start = 0;
    // With next set and the hit on the last photo (or no hit), the search starts over from the
    // first photo: with 10 photos and SearchHit 9, start is 0.
    if (!next)
        state.SearchHit = -1;
    else if (state.SearchHit >= 0 && state.SearchHit + 1 < count)
        start = state.SearchHit + 1;
    for (int i = start; i < count; ++i) {
        if (state.Photos[i].useCount == 0) {
            state.SearchHit = i;
            // Columns and page size count as at least 1, so an unset layout neither divides by
            // zero nor hides every row.
            const int row = i / std::max(1, state.StripColumns);
            if (row >= state.StripScrollPos &&
                row < state.StripScrollPos + std::max(1, state.StripPageSize)) {
                // Its row is in view: only the outlines change.
                if (state.CurrentPhoto >= 0) ui.redrawStripPhoto(state.CurrentPhoto);
                state.CurrentPhoto = i;
                ui.redrawStripPhoto(i);
            } else {
                state.CurrentPhoto = i;
                ui.showPhoto(i);
            }
            ALBUM_UPDATEINFO(state, ui, 1);
            return;
        }
    }
    // SearchHit keeps its old value when nothing is found.
    ui.message(QStringLiteral("没有找到未使用照片"), Icon::Information);
}

void CLIP_REMAP(AppState& state, Ui& ui) {
    // The table must cover every old place: the largest index left and the largest place any
    // position still points at, so no lookup falls outside it.
    int oldCount = 0;
    for (const PhotoRecord& p : state.Photos)
        oldCount = std::max(oldCount, p.index + 1);
    for (const SlotRecord& s : state.Slots)
        oldCount = std::max(oldCount, s.photo + 1);
    std::vector<int> newPlace(oldCount, -1);
    // Old places with no record left stay -1. Records at old places 0, 1, 2 with 1 removed give
    // newPlace [0, -1, 1]: a position at 2 moves to 1 and one at 1 is emptied.
    for (int i = 0; i < static_cast<int>(state.Photos.size()); ++i)
        newPlace[state.Photos[i].index] = i;
    for (SlotRecord& s : state.Slots) {
        if (s.photo >= 0) s.photo = newPlace[s.photo];
    }
    ui.redraw(View::Canvas);
}

} // namespace zanfold
