/*
 * Sizes and places each position's crop rectangle in thumbnail pixels. CLIP_INIT and initialPlace
 * make the starting rectangle. CLIP_SETPOS, CLIP_ZOOM, CLIP_MOVE and CLIP_SHIFT edit the selected
 * position's rectangle through editedSlot. When CheckMove is on, CLIP_ZOOM and CLIP_MOVE pass the
 * rectangle through the limit checks, size before position. sourceRect scales a rectangle to full
 * photo pixels for the enlargement and background measures.
 */
#include "crop/crop_geometry.h"

#include "core/geometry.h"
#include "crop/face_crop.h"
#include "crop/slots.h"

#include <algorithm>

namespace zanfold {

namespace {

// The selected position when it holds a photo.
SlotRecord* editedSlot(AppState& state) {
    // The pointer is into state.Slots and is valid only while Slots is not resized.
    const int g = currentSlotIndex(state);
    if (g < 0 || state.Slots[g].photo < 0) return nullptr;
    return &state.Slots[g];
}

const PhotoRecord& photoOf(const AppState& state, const SlotRecord& slot) {
    return state.Photos[slot.photo];
}

} // namespace

CropRect CLIP_INIT(const Settings& settings, int aw, int ah, int pw, int ph) {
    // Example: aw 3, ah 2 on a 300 x 150 thumbnail gives r = 1.5. Full width needs height 200,
    // which is too tall, so height becomes 150 and width 225.
    const float r = static_cast<float>(aw) / static_cast<float>(ah);
    CropRect c;
    c.width = pw;
    c.height = nearest(pw / static_cast<double>(r));
    if (c.height > ph) {
        c.height = ph;
        c.width = nearest(static_cast<double>(r) * ph);
    }
    // A sliver of a photo in a specification of the other shape would round a side to nothing.
    c.width = std::max(1, c.width);
    c.height = std::max(1, c.height);
    const QPoint at = initialPlace(settings, c.width, c.height, pw, ph);
    c.x = at.x();
    c.y = at.y();
    return c;
}

QPoint initialPlace(const Settings& settings, int width, int height, int pw, int ph) {
    // ClipLeft and ClipTop take a share out of 50 of the spare room: 25 on a spare of 75 gives
    // 37.5 before rounding. A rectangle larger than the thumbnail gets a negative offset.
    return QPoint(nearest(settings.ClipLeft * static_cast<double>(pw - width) / 50.0),
                  nearest(settings.ClipTop * static_cast<double>(ph - height) / 50.0));
}

void CLIP_SETPOS(AppState& state, Ui& ui, int preset) {
    SlotRecord* slot = editedSlot(state);
    // Does nothing without a selected photo or for presets outside 0 .. 9.
    if (!slot || preset < 0 || preset > 9) return;
    const PhotoRecord& p = photoOf(state, *slot);
    const int tw = p.thumbWidth, th = p.thumbHeight;
    if (preset == 0) {
        // Preset 0 rebuilds the initial rectangle, face placement included, so its size can change
        // too.
        const CropRect c = initialCrop(state.settings, state.FrameWidth, state.FrameHeight, p);
        slot->cropX = c.x;
        slot->cropY = c.y;
        slot->cropWidth = c.width;
        slot->cropHeight = c.height;
    } else {
        // Keypad layout: 7 8 9 / 4 5 6 / 1 2 3.
        const int column = (preset - 1) % 3, row = 2 - (preset - 1) / 3;
        // The spare room is negative when the rectangle is larger than the thumbnail, and the
        // origin then goes below zero.
        const int spareX = tw - slot->cropWidth, spareY = th - slot->cropHeight;
        slot->cropX = column == 0 ? 0 : column == 1 ? nearest(spareX / 2.0) : spareX;
        slot->cropY = row == 0 ? 0 : row == 1 ? nearest(spareY / 2.0) : spareY;
    }
    slot->handSet = true;
    ui.redraw(View::SelectedCell);
}

void CLIP_CHECKSIZE(AppState& state) {
    SlotRecord* slot = editedSlot(state);
    if (!slot) return;
    const SpecRecord& spec = currentSpecRecord(state);
    const PhotoRecord& p = photoOf(state, *slot);
    const double r = state.SpecRatio;
    // Each cap rebuilds the other side from SpecRatio, with one pixel as the least. Example: at r
    // 1.5, a 300 x 200 crop on a 240 x 160 thumbnail is capped by height to 240 x 160, and the
    // width cap then changes nothing.
    auto limitHeight = [&](int limit) {
        if (slot->cropHeight > limit) {
            slot->cropHeight = limit;
            slot->cropWidth = std::max(1, nearest(r * limit));
        }
    };
    auto limitWidth = [&](int limit) {
        if (slot->cropWidth > limit) {
            slot->cropWidth = limit;
            slot->cropHeight = std::max(1, nearest(limit / r));
        }
    };
    limitHeight(spec.height);
    limitWidth(spec.width);
    limitHeight(p.thumbHeight);
    limitWidth(p.thumbWidth);
}

void CLIP_CHECKPOS(AppState& state) {
    SlotRecord* slot = editedSlot(state);
    if (!slot) return;
    const PhotoRecord& p = photoOf(state, *slot);
    if (slot->cropX < 0)
        slot->cropX = 0;
    else if (slot->cropX > p.thumbWidth - slot->cropWidth)
        slot->cropX = p.thumbWidth - slot->cropWidth;
    if (slot->cropY < 0)
        slot->cropY = 0;
    else if (slot->cropY > p.thumbHeight - slot->cropHeight)
        slot->cropY = p.thumbHeight - slot->cropHeight;
}

void CLIP_ZOOM(AppState& state, Ui& ui, bool shrink) {
    SlotRecord* slot = editedSlot(state);
    if (!slot) return;
    const int oldW = slot->cropWidth, oldH = slot->cropHeight;
    // Height steps by ZoomSpeed and width follows SpecRatio, which keeps the specification's
    // shape.
    const int height = shrink ? oldH - state.settings.ZoomSpeed : oldH + state.settings.ZoomSpeed;
    const int width = nearest(static_cast<double>(state.SpecRatio) * height);
    if (height < 1 || width < 1) return;
    slot->cropHeight = height;
    slot->cropWidth = width;
    // Size limits come before recentring, so the shift below uses the final size.
    if (state.settings.CheckMove) CLIP_CHECKSIZE(state);
    // Keeps the centre by moving the origin back by half the growth. Example: height 100 grown to
    // 110 moves cropY up by 5.
    slot->cropY = nearest(slot->cropY - (slot->cropHeight - oldH) / 2.0);
    slot->cropX = nearest(slot->cropX - (slot->cropWidth - oldW) / 2.0);
    if (state.settings.CheckMove) CLIP_CHECKPOS(state);
    slot->handSet = true;
    ui.redraw(View::SelectedCell);
}

void CLIP_MOVE(AppState& state, Ui& ui) {
    SlotRecord* slot = editedSlot(state);
    if (!slot) return;
    // Pointer travel is subtracted: dragging right 10 pixels moves the rectangle left 10, so the
    // photo follows the pointer.
    slot->cropX = state.DragOrigin.x() - (state.DragPoint.x() - state.DragStart.x());
    slot->cropY = state.DragOrigin.y() - (state.DragPoint.y() - state.DragStart.y());
    if (state.settings.CheckMove) CLIP_CHECKPOS(state);
    // A click without movement, or a move undone by the limits, leaves handSet as it was.
    if (QPoint(slot->cropX, slot->cropY) != state.DragOrigin) slot->handSet = true;
    ui.redraw(View::SelectedCell);
}

void CLIP_SHIFT(AppState& state, Ui& ui, QPoint from, QPoint by) {
    if (!editedSlot(state)) return;
    // A drag of the photo by the opposite amount: the rectangle goes the other way over it.
    state.DragOrigin = from;
    state.DragStart = QPoint(0, 0);
    // With DragStart at zero, CLIP_MOVE computes from + by.
    state.DragPoint = -by;
    CLIP_MOVE(state, ui);
}

QRect sourceRect(const PhotoRecord& photo, const SlotRecord& slot) {
    // Single precision, as the stored rectangles were always scaled.
    const float kx = static_cast<float>(photo.width) / static_cast<float>(photo.thumbWidth);
    const float ky = static_cast<float>(photo.height) / static_cast<float>(photo.thumbHeight);
    QRect r(nearest(static_cast<double>(kx) * slot.cropX), nearest(static_cast<double>(ky) * slot.cropY),
            nearest(static_cast<double>(kx) * slot.cropWidth),
            nearest(static_cast<double>(ky) * slot.cropHeight));
    // A crop thinner than a photo pixel (a sliver of a tiny photo in a long strip) still takes one pixel,
    // inside the photo when the crop is, rather than rounding to nothing and a blank output.
    auto atLeastOne = [](int& start, int& length, int cropStart, int cropLength, int thumb, int photo) {
        if (length >= 1) return;
        length = 1;
        // A crop reaching outside the thumbnail keeps its computed start outside the photo.
        if (cropStart >= 0 && cropStart + cropLength <= thumb) start = std::clamp(start, 0, photo - 1);
    };
    int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    atLeastOne(x, w, slot.cropX, slot.cropWidth, photo.thumbWidth, photo.width);
    atLeastOne(y, h, slot.cropY, slot.cropHeight, photo.thumbHeight, photo.height);
    return QRect(x, y, w, h);
}

double enlargementFactor(const QRect& source, QSize out) {
    // An empty source gives 0. Example: an 1800 x 1200 output from a 1500 x 1000 source gives 1.2.
    if (source.width() <= 0 || source.height() <= 0) return 0;
    return std::max(static_cast<double>(out.width()) / source.width(),
                    static_cast<double>(out.height()) / source.height());
}

double backgroundShare(const PhotoRecord& photo, const QRect& source) {
    const QRect inside = source.intersected(QRect(0, 0, photo.width, photo.height));
    const double area = static_cast<double>(source.width()) * source.height();
    // Example: a 100 x 100 source with 20 columns left of the photo keeps 80 x 100 inside, a share
    // of 0.2.
    return area > 0 ? 1.0 - static_cast<double>(inside.width()) * inside.height() / area : 0;
}

bool showsBackground(const PhotoRecord& photo, const QRect& source) {
    return source.left() < 0 || source.top() < 0 || source.x() + source.width() > photo.width ||
           source.y() + source.height() > photo.height;
}

} // namespace zanfold
