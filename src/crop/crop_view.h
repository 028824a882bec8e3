#pragma once

#include "core/app_state.h"

#include <QImage>
#include <QRectF>
#include <QString>

namespace zanfold {

// The large crop view ("放大调整"): the whole photo of the selected position fitted into the view, the crop
// frame over it. The crop stays in thumbnail pixels, so a crop made there is the one the canvas would make.

struct CropViewPlacement {
    QRectF picture;   // where the whole upright photo shows, centred in the view
    double scale = 0; // view pixels per thumbnail pixel
    QRectF frame;     // where the position's crop shows
};
CropViewPlacement placeCropView(const PhotoRecord& photo, const SlotRecord& slot, QSizeF view);

// The pixel size to decode the photo at for `shown` logical pixels on a screen of density `dpr`: sharp
// there, never larger than the photo.
QSize cropViewDecodeSize(const PhotoRecord& photo, QSizeF shown, double dpr);

// The whole upright photo at `pixels`, decoded at the DCT scale that covers them, its colours as the
// thumbnails show them. On failure a null image and the reason.
QImage cropViewPicture(const AppState& state, const PhotoRecord& photo, QSize pixels, QString* error);

// The thumbnail pixels a drag of `viewDelta` view pixels moves the crop by.
QPoint thumbDelta(QPointF viewDelta, double scale);

// The line under the view: position, output size, photo, enlargement and background, as the tip says.
QString cropViewInfo(const AppState& state);

} // namespace zanfold
