/*
 * Lays out the album's photo strip as a grid of cells and maps strip points and indices to photos.
 * ALBUM_UPDATESCROLL sets the column, row, page, cell and scroll fields of AppState that
 * stripCellCorner, stripPhotoAt and PHOTO_SELECTINDEX then read, so it has to run again whenever
 * the pane size or the photo count changes. PHOTO_SELECT and PHOTO_SELECTINDEX change CurrentPhoto
 * and ask the Ui to redraw. ALBUM_UPDATEMENU builds the "used in" menu entries for the selected
 * photo.
 */
#include "album/strip.h"

#include "album/album_import.h"
#include "album/photo_ops.h"
#include "core/commands.h"
#include "core/geometry.h"
#include "core/text.h"
#include "crop/position_info.h"
#include "crop/slots.h"

#include <algorithm>

namespace zanfold {

namespace {

constexpr int kScrollBarWidth = 17;

// Rounds up, for example 7 photos in 3 columns gives 3 rows; a divisor of zero or less gives 0.
int ceilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : 0;
}

} // namespace

// Example: a pane 340 wide and 500 high with 25 photos gives 3 columns and 9 rows, but only 4 rows
// fit. The scroll bar then narrows the pane to 323, which leaves 2 columns and 13 rows, so
// scrollMaximum is 12.
StripPlacement ALBUM_UPDATESCROLL(AppState& state) {
    StripPlacement place;
    int width = state.StripPaneWidth;
    int columns = width / kStripPitch;
    place.panel = QRect(0, state.ToolbarHeight, width, state.PaneHeight);
    // A pane narrower than one pitch keeps the full-width panel and leaves every strip field of
    // state as it was.
    if (columns == 0) return place;
    const int photos = static_cast<int>(state.Photos.size());
    int rows = ceilDiv(photos, columns);
    state.StripPageSize = state.PaneHeight / kStripPitch;
    if (state.StripPageSize < rows) {
        width -= kScrollBarWidth;
        // The width taken by the scroll bar can never leave zero columns.
        columns = std::max(1, width / kStripPitch);
        rows = ceilDiv(photos, columns);
        place.scrollBar = true;
        place.scrollRect = QRect(width, state.ToolbarHeight, kScrollBarWidth, state.PaneHeight);
        place.scrollMaximum = rows - 1;
        place.scrollPage = state.StripPageSize;
    }
    place.panel.setWidth(width);
    // A partly visible last row counts as drawn: 500 % 110 leaves 60, so 4 + 1 = 5 rows.
    const int drawn = std::min(state.StripPageSize + (state.PaneHeight % kStripPitch > 0 ? 1 : 0), rows);
    state.StripScrollShown = place.scrollBar;
    if (place.scrollBar) {
        state.StripCells = columns * drawn;
        // The scroll position is clamped so the last page ends with the last row; with 13 rows and
        // a page of 4 it stays within 0..9.
        state.StripScrollPos = std::max(0, std::min(state.StripScrollPos, rows - state.StripPageSize));
    } else {
        state.StripCells = photos;
        state.StripScrollPos = 0;
    }
    state.StripColumns = columns;
    state.StripRows = drawn;
    return place;
}

QPoint stripCellCorner(const AppState& state, int k) {
    const int columns = std::max(1, state.StripColumns);
    // Each cell starts 10 pixels into its pitch square, so cell 4 of 3 columns is at (120, 120).
    return {(k % columns) * kStripPitch + 10, (k / columns) * kStripPitch + 10};
}

// Snaps the press to its cell, adds the toolbar height and centres the photo's strip size in the
// 100-pixel cell. With no photo selected the rect is empty.
QRect floatingPanelRect(const AppState& state, QPoint press) {
    if (state.CurrentPhoto < 0) return {};
    const PhotoRecord& photo = state.Photos[state.CurrentPhoto];
    const int w = photo.stripWidth, h = photo.stripHeight;
    return {(press.x() / kStripPitch) * kStripPitch + 10 + nearest((kStripCell - w) / 2.0),
            (press.y() / kStripPitch) * kStripPitch + 10 + state.ToolbarHeight +
                nearest((kStripCell - h) / 2.0),
            w, h};
}

int stripPhotoAt(const AppState& state, int x, int y) {
    const int photos = static_cast<int>(state.Photos.size());
    if (photos == 0 || state.StripColumns <= 0 || x < 10 || y < 10 || x > kStripPitch * state.StripColumns)
        return -1;
    // Points in the 10-pixel gap above or left of a cell miss; x = 115 falls before that cell's
    // start at 120.
    if (x < (x / kStripPitch) * kStripPitch + 10 || y < (y / kStripPitch) * kStripPitch + 10) return -1;
    const int k = (y / kStripPitch) * state.StripColumns + x / kStripPitch;
    // k counts visible cells only, so whole rows scrolled away are added back: 2 columns scrolled
    // by 9 rows turns k = 3 into photo 21.
    const int p = state.StripColumns * state.StripScrollPos + k;
    return p < photos ? p : -1;
}

int PHOTO_SELECT(AppState& state, Ui& ui, int x, int y) {
    const int p = stripPhotoAt(state, x, y);
    if (p < 0) return 0;
    if (p == state.CurrentPhoto) return 1;
    // The old outline goes and the new one is drawn: two cells, not the strip.
    if (state.CurrentPhoto >= 0) ui.redrawStripPhoto(state.CurrentPhoto);
    state.CurrentPhoto = p;
    ui.redrawStripPhoto(p);
    ui.setStatus(1, photoStatusText(state, p));
    return 1;
}

void PHOTO_SELECTINDEX(AppState& state, Ui& ui, int i) {
    if (state.Photos.empty() || i < 0 || i >= static_cast<int>(state.Photos.size())) return;
    state.CurrentPhoto = i;
    const int columns = std::max(1, state.StripColumns);
    const int rows = ceilDiv(static_cast<int>(state.Photos.size()), columns);
    // The photo's row becomes the first one shown, as far as the scroll bar reaches: the last page ends with
    // the last row.
    const int lastFirstRow = std::max(0, rows - std::max(1, state.StripPageSize));
    // Example: 2 columns, 13 rows, page 4, i = 25 gives row 12, clamped to 9.
    state.StripScrollPos = state.StripScrollShown ? std::clamp(i / columns, 0, lastFirstRow) : 0;
    ui.redraw(View::Strip);
    ALBUM_UPDATEINFO(state, ui, 1);
}

std::vector<UsedInItem> ALBUM_UPDATEMENU(const AppState& state, Ui& ui) {
    ui.setCommandEnabled(command::UsePhoto, state.CurrentSlot != -1);
    std::vector<UsedInItem> items;
    for (const UsageEntry& use : ALBUM_GETUSES(state)) {
        // Uses that point outside WorkTemplates are skipped rather than read.
        if (use.work < 0 || use.work >= static_cast<int>(state.WorkTemplates.size())) continue;
        const SpecRecord& spec = specOf(state, use.work, use.spec);
        items.push_back({state.TemplateNames.value(state.WorkTemplates[use.work].template_) +
                             QStringLiteral("：") + positionName(spec.prefix, spec.flength, use.position + 1),
                         use});
        // Stops once there is one item per command id from UsedInFirst to UsedInLast inclusive.
        if (items.size() > static_cast<size_t>(command::UsedInLast - command::UsedInFirst)) break;
    }
    ui.setCommandEnabled(command::UsedInMenu, !items.empty());
    return items;
}

} // namespace zanfold
