/*
 * Builds the texts the window shows for a photo or a position: the status-bar line of a photo, the
 * tip of a strip photo and the tip of a crop position. Each reads its photo or slot from AppState
 * by index and joins the parts into one string, one part per line for the tips. positionTip finds
 * its slot through CLIP_GETSLOT for the current work and specification.
 */
#include "crop/position_info.h"

#include "core/geometry.h"
#include "core/text.h"
#include "crop/crop_geometry.h"
#include "crop/slots.h"

namespace zanfold {

namespace {

QString sizeText(int width, int height) {
    return QStringLiteral("%1 × %2").arg(width).arg(height);
}

} // namespace

// p counts from 0 but is shown from 1, and ten spaces stand between the colon and the file name.
QString photoStatusText(const AppState& state, int p) {
    const PhotoRecord& photo = state.Photos[p];
    return numberText(p + 1) + QLatin1Char(':') + QString(10, QLatin1Char(' ')) + photo.fileName +
           QStringLiteral("  (") + numberText(photo.width) + QStringLiteral(" ×") + numberText(photo.height) +
           QStringLiteral(" )");
}

QString stripPhotoTip(const AppState& state, int p) {
    const PhotoRecord& photo = state.Photos[p];
    // Three lines always, then one more for each problem the photo's file has.
    QStringList lines{photo.fileName,
                      sizeText(photo.width, photo.height) + QStringLiteral(" 像素，") +
                          QString::fromUtf8(orientationText(photo.orient)) + QStringLiteral("向"),
                      photo.useCount == 0 ? QStringLiteral("未使用")
                                          : QStringLiteral("已使用 %1 次").arg(photo.useCount)};
    if (photo.pending) lines << QStringLiteral("缩略图读取中");
    if (photo.damaged) lines << QStringLiteral("照片文件已损坏，裁出的图片可能有灰色区域");
    if (photo.profileUnusable) lines << QStringLiteral("照片的颜色配置文件无法使用，按原始数值裁切");
    return lines.join(QLatin1Char('\n'));
}

QString positionTip(const AppState& state, int n) {
    const SpecRecord& spec = currentSpecRecord(state);
    const SlotRecord& slot = state.Slots[CLIP_GETSLOT(state, state.CurrentWork, state.CurrentSpec, n)];
    QStringList lines{slot.name,
                      QStringLiteral("输出 ") + sizeText(spec.width, spec.height) + QStringLiteral(" 像素")};
    // A position without a photo has no source rectangle, so the tip stops after its name and
    // output size.
    if (slot.photo < 0) {
        lines << QStringLiteral("没有照片");
        return lines.join(QLatin1Char('\n'));
    }
    const PhotoRecord& photo = state.Photos[slot.photo];
    const QRect source = sourceRect(photo, slot);
    lines << QStringLiteral("照片 ") + photo.fileName;
    // Two decimals: a factor of 2.5 reads 2.50.
    lines << QStringLiteral("放大 %1 倍")
                 .arg(enlargementFactor(source, QSize(spec.width, spec.height)), 0, 'f', 2);
    // The share is a fraction: 0.237 is shown as 24%.
    const double background = backgroundShare(photo, source);
    // Under half a percent rounds to nothing worth telling.
    if (background >= 0.005) lines << QStringLiteral("背景占 %1%").arg(qRound(background * 100));
    return lines.join(QLatin1Char('\n'));
}

} // namespace zanfold
