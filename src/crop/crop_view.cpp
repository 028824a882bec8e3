/*
 * Drives the large crop view. placeCropView fits the photo's thumbnail size into the view and
 * places the crop frame at the same scale. thumbDelta turns view movement back into thumbnail
 * pixels. cropViewDecodeSize picks how large to decode the photo.
 */
#include "crop/crop_view.h"

#include "core/geometry.h"
#include "crop/position_info.h"
#include "crop/slots.h"
#include "imaging/picture.h"

#include <algorithm>
#include <cmath>

namespace zanfold {

CropViewPlacement placeCropView(const PhotoRecord& photo, const SlotRecord& slot, QSizeF view) {
    CropViewPlacement place;
    // A missing thumbnail size or an empty view leaves scale at 0, which thumbDelta treats as no
    // movement.
    if (photo.thumbWidth <= 0 || photo.thumbHeight <= 0 || view.isEmpty()) return place;
    // Example: a 200 x 100 thumbnail in a 400 x 400 view gives scale 2, shown at 400 x 200 with
    // its top at 100.
    place.scale = std::min(view.width() / photo.thumbWidth, view.height() / photo.thumbHeight);
    const QSizeF shown(photo.thumbWidth * place.scale, photo.thumbHeight * place.scale);
    place.picture =
        QRectF(QPointF((view.width() - shown.width()) / 2, (view.height() - shown.height()) / 2), shown);
    place.frame = QRectF(place.picture.topLeft() + QPointF(slot.cropX, slot.cropY) * place.scale,
                         QSizeF(slot.cropWidth, slot.cropHeight) * place.scale);
    return place;
}

QSize cropViewDecodeSize(const PhotoRecord& photo, QSizeF shown, double dpr) {
    const QSize photoSize(photo.width, photo.height);
    if (photoSize.isEmpty()) return {};
    // A density below 1 counts as 1.
    QSize want = (shown * std::max(1.0, dpr)).toSize();
    if (want.isEmpty()) return {};
    // Kept to the photo's own proportions, however the view rounded them.
    return photoSize.scaled(want.boundedTo(photoSize), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage cropViewPicture(const AppState& state, const PhotoRecord& photo, QSize pixels, QString* error) {
    const Rendered r = thumbnail(photo.image, pixels.width(), pixels.height(), ThumbMode::Fast,
                                 state.settings.ColorManage != 0);
    if (!r.ok() && error) *error = r.error;
    return r.image;
}

QPoint thumbDelta(QPointF viewDelta, double scale) {
    if (scale <= 0) return {};
    // Rounded to whole thumbnail pixels, the unit crops are stored in.
    return QPoint(nearest(viewDelta.x() / scale), nearest(viewDelta.y() / scale));
}

QString cropViewInfo(const AppState& state) {
    if (currentSlotIndex(state) < 0) return {};
    // Tip lines are joined with four spaces to make one line.
    return positionTip(state, state.CurrentSlot).replace(QLatin1Char('\n'), QStringLiteral("    "));
}

} // namespace zanfold
