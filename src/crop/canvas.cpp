/*
 * Runs the canvas grid of the current work template and specification. CLIP_HITTEST turns a point
 * into a position index and stores that cell's and frame's corners in the state; CLIP_CLICK and
 * CLIP_DROP then act on those corners. Selection lives in CurrentSlot, and CLIP_CANCEL redraws the
 * previous cell so its outline goes. CLIP_USEPHOTO and CLIP_DELPHOTO change the selected
 * position's photo through the assignment functions and set the photo commands to match.
 */
#include "crop/canvas.h"

#include "core/commands.h"
#include "core/geometry.h"
#include "core/palette.h"
#include "core/text.h"
#include "crop/assignment.h"
#include "crop/crop_geometry.h"
#include "crop/position_info.h"
#include "crop/slots.h"
#include "crop/work_templates.h"

namespace zanfold {

namespace {

// Margin before the first row and column. The same strip leads every cell pitch, and CLIP_HITTEST
// treats it as no position.
constexpr int kGap = 10;

// Items of the position menu, and 单张裁图, that need a photo in the selected position.
void setPhotoCommands(Ui& ui, bool enable) {
    for (int id = command::PresetFirst; id <= command::PresetLast; ++id)
        ui.setCommandEnabled(id, enable);
    for (int id : {command::FindPhoto, command::RemovePhoto, command::CanvasCropOne, command::CropOne,
                   command::LargeView})
        ui.setCommandEnabled(id, enable);
}

bool hasSelectedPhoto(const AppState& state) {
    // A negative index means nothing is selected.
    const int g = currentSlotIndex(state);
    return g >= 0 && state.Slots[g].photo >= 0;
}

} // namespace

void showPositionCommands(const AppState& state, Ui& ui) {
    setPhotoCommands(ui, hasSelectedPhoto(state));
}

// Cell i counts from the first visible row. Example: with 4 columns, i = 5 is column 1, row 1, so
// both coordinates are kCellPitch + 10.
QPoint cellCorner(const AppState& state, int i) {
    const int columns = std::max(1, state.CellColumns);
    return {kCellPitch * (i % columns) + kGap, kCellPitch * (i / columns) + kGap};
}

// Centres the frame of FrameWidth x FrameHeight in the kCellSize cell.
QPoint frameCorner(const AppState& state, int i) {
    return cellCorner(state, i) + QPoint(nearest((kCellSize - state.FrameWidth) / 2.0),
                                         nearest((kCellSize - state.FrameHeight) / 2.0));
}

QRect enlargedMarker(const QRect& frame) {
    // QRect::right() is the last pixel column, hence the + 1. The marker's right edge sits 2
    // pixels inside the frame's right edge, and its top sits 2 pixels below the frame's top.
    return QRect(frame.right() - 2 - palette::kMarkerSize + 1, frame.top() + 2, palette::kMarkerSize,
                 palette::kMarkerSize);
}

// Measures the crop of position n in photo pixels against the specification's output size. An
// empty position is never flagged.
bool enlargedTooMuch(const AppState& state, int n) {
    const SlotRecord& slot = state.Slots[CLIP_GETSLOT(state, state.CurrentWork, state.CurrentSpec, n)];
    if (slot.photo < 0) return false;
    const SpecRecord& spec = currentSpecRecord(state);
    const QRect source = sourceRect(state.Photos[slot.photo], slot);
    return enlargementFactor(source, QSize(spec.width, spec.height)) > kEnlargementWarning;
}

QString enlargedMarkerText() {
    return QStringLiteral("照片将被放大超过 %1 倍，裁出的图片可能不清晰").arg(kEnlargementWarning);
}

// Returns the position under a point, or -1. A point in the leading kGap strip of a pitch lies
// between cells, so x = 5 hits nothing. Points past the last column also hit nothing, and rows
// past the count fail the n test. A hit stores the corners that CLIP_CLICK tests against.
int CLIP_HITTEST(AppState& state, int x, int y) {
    if (state.WorkTemplates.empty() || state.CellColumns <= 0) return -1;
    const int col = x / kCellPitch, row = y / kCellPitch;
    if (x < kGap || y < kGap || x > kCellPitch * state.CellColumns) return -1;
    if (x < kCellPitch * col + kGap || y < kCellPitch * row + kGap) return -1;
    const int i = state.CellColumns * row + col;
    // Adds the scrolled-off rows so that n indexes all positions of the specification, not just
    // the visible ones.
    const int n = state.CellColumns * state.FirstRow + i;
    if (n >= currentSpecRecord(state).count) return -1;
    const QPoint cell = cellCorner(state, i), frame = frameCorner(state, i);
    state.CellLeft = cell.x();
    state.CellTop = cell.y();
    state.FrameLeft = frame.x();
    state.FrameTop = frame.y();
    return n;
}

// Returns 1 on a hit, 0 otherwise. Drag is disarmed first so that a click outside a photo's frame
// never moves a crop. DragOrigin is the point CLIP_MOVE measures from.
int CLIP_CLICK(AppState& state, Ui& ui, int x, int y) {
    if (state.WorkTemplates.empty()) return 0;
    state.DragArmed = false;
    const int n = CLIP_HITTEST(state, x, y);
    if (n < 0) return 0;
    const SlotRecord& slot = state.Slots[CLIP_GETSLOT(state, state.CurrentWork, state.CurrentSpec, n)];
    const bool photo = slot.photo >= 0;
    if (photo && x > state.FrameLeft && x < state.FrameLeft + state.FrameWidth && y > state.FrameTop &&
        y < state.FrameTop + state.FrameHeight) {
        state.DragArmed = true;
        state.DragOrigin = QPoint(slot.cropX, slot.cropY);
    }
    setPhotoCommands(ui, photo);
    // The position's photo is named where selecting it in the strip names it.
    if (photo) ui.setStatus(1, photoStatusText(state, slot.photo));
    // A click on the position already selected redraws nothing.
    if (n == state.CurrentSlot) return 1;
    CLIP_CANCEL(state, ui, state.CurrentSlot);
    state.CurrentSlot = n;
    ui.redrawCell(n);
    return 1;
}

int CLIP_CANCEL(AppState& state, Ui& ui, int n) {
    if (n < 0) return 0;
    // The old outline is erased where it is on screen; nothing else is drawn again.
    const int first = state.CellColumns * state.FirstRow;
    // Only visible cells are redrawn: from FirstRow's first cell to the end of the VisibleRows
    // rows.
    if (n >= first && n < state.CellColumns * (state.VisibleRows + state.FirstRow)) ui.redrawCell(n);
    return 1;
}

bool CLIP_POPUP(AppState& state, Ui& ui, int x, int y) {
    return CLIP_CLICK(state, ui, x, y) != 0;
}

void CLIP_SELECT(AppState& state, Ui& ui, int w, int s, int n) {
    if (w < 0 || w >= static_cast<int>(state.WorkTemplates.size())) return;
    // Showing another template or specification lays the grid out for it; the same one stays as it is.
    if (w != state.CurrentWork)
        CLIP_CHANGETEMPLATE(state, ui, w, s, n);
    else if (s != state.CurrentSpec) {
        state.CellColumns = 0;
        ui.setTabs(TabStrip::Specs, state.SpecTabs, s);
        CLIP_CHANGESPEC(state, ui, s, n);
    }
    state.CurrentSlot = n;
    const int columns = std::max(1, state.CellColumns);
    const int lastFirstRow = std::max(0, state.CanvasRows - state.FullVisibleRows);
    // Puts n's row at the top, capped so the last page stays full. Example: with 4 columns, n = 13
    // is row 3; with CanvasRows 5 and FullVisibleRows 3, FirstRow is capped at 2.
    state.FirstRow = std::min(n / columns, lastFirstRow);
    ui.setCanvasScroll(state.FirstRow);
    setPhotoCommands(ui, hasSelectedPhoto(state));
    ui.redraw(View::Canvas);
}

// Selects the position under the drop point and fills it with the current photo.
void CLIP_DROP(AppState& state, Ui& ui, int x, int y) {
    const int n = CLIP_HITTEST(state, x, y);
    if (n < 0) return;
    CLIP_CANCEL(state, ui, state.CurrentSlot);
    state.CurrentSlot = n;
    CLIP_USEPHOTO(state, ui);
}

void CLIP_USEPHOTO(AppState& state, Ui& ui) {
    if (state.CurrentSlot < 0 || state.CurrentPhoto < 0 || state.CurrentWork < 0) return;
    const int p = state.CurrentPhoto;
    // Releasing first means placing the same photo again leaves its useCount unchanged, and the
    // old photo gives up this position.
    releaseSlot(state, state.CurrentWork, state.CurrentSpec, state.CurrentSlot);
    assignPhoto(state, p, state.CurrentWork, state.CurrentSpec, state.CurrentSlot, state.FrameWidth,
                state.FrameHeight);
    // assignPhoto clears handSet, so a photo the user places is marked hand set afterwards.
    state.Slots[currentSlotIndex(state)].handSet = true;
    ui.redraw(View::SelectedCell);
    ui.redraw(View::Strip);
    // A position now holds a photo, so clearing and cropping become available.
    for (int id : {command::ClearAllAllocation, command::ClearCurrentAllocation, command::StartCropping})
        ui.setCommandEnabled(id, true);
    setPhotoCommands(ui, true);
}

void CLIP_DELPHOTO(AppState& state, Ui& ui) {
    if (!hasSelectedPhoto(state)) return;
    releaseSlot(state, state.CurrentWork, state.CurrentSpec, state.CurrentSlot);
    ui.redraw(View::SelectedCell);
    ui.redraw(View::Strip);
    setPhotoCommands(ui, false);
}

void CLIP_FINDPHOTO(AppState& state, Ui& ui) {
    if (!hasSelectedPhoto(state)) return;
    state.CurrentPhoto = state.Slots[currentSlotIndex(state)].photo;
    ui.showPhoto(state.CurrentPhoto);
}

void CLIP_STATUS(const AppState& state, Ui& ui) {
    const auto& c = state.WorkOrientCount;
    // The three WorkOrientCount entries, labelled 横, 竖 and 方, follow their sum.
    ui.setStatus(3, QStringLiteral(" 需要裁图：") + numberText(c[0] + c[1] + c[2]) + QStringLiteral(" (横") +
                        numberText(c[0]) + QStringLiteral(" 竖") + numberText(c[1]) + QStringLiteral(" 方") +
                        numberText(c[2]) + QLatin1Char(')'));
}

} // namespace zanfold
