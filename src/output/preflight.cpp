/*
 * Checks every position that holds a photo before a batch writes anything, and collects what the
 * output may not look like the user expects. It then turns that collection into one question.
 * preflightCheck walks work templates, their spec types and each type's positions, and lists a
 * position under every category it falls into. preflightCheck leaves the overwritten,
 * updatedCopies and copyProblems lists empty. preflightText reports each non-empty list as a
 * counted heading followed by its names.
 */
#include "output/preflight.h"

#include "core/text.h"
#include "crop/crop_geometry.h"
#include "crop/slots.h"
#include "imaging/regular_file.h"

#include <QDir>

#include <algorithm>
#include <map>

namespace zanfold {

// Indexes Photos through the slot's photo, so g must hold a photo (photo >= 0); preflightCheck
// calls it only after that test.
QString positionWithPhoto(const AppState& state, int w, int g) {
    return positionLabel(state, w, g) + QStringLiteral("（") + state.Photos[state.Slots[g].photo].fileName +
           QStringLiteral("）");
}

PreflightReport preflightCheck(const AppState& state) {
    PreflightReport report;
    // The cache also keeps changedPhotos to one entry per photo, even when several positions use
    // that photo.
    std::map<int, bool> changed; // by photo, each file looked at once
    auto hasChanged = [&](int p) {
        const auto known = changed.find(p);
        if (known != changed.end()) return known->second;
        const bool now = changedSinceRead(state.Photos[p].image);
        if (now) report.changedPhotos << state.Photos[p].fileName;
        // Both answers are stored, so an unchanged photo is not checked again either.
        return changed[p] = now;
    };
    for (int w = 0; w < static_cast<int>(state.WorkTemplates.size()); ++w) {
        const TemplateRecord& t = templateOf(state, w);
        for (int s = 0; s < t.pTypeSum; ++s) {
            for (int n = 0; n < t.spec[s].count; ++n) {
                const int g = CLIP_GETSLOT(state, w, s, n);
                const SlotRecord& slot = state.Slots[g];
                // Empty positions have nothing to crop and appear in no list.
                if (slot.photo < 0) continue;
                const PhotoRecord& photo = state.Photos[slot.photo];
                const QString position = positionWithPhoto(state, w, g);
                const QRect source = sourceRect(photo, slot);
                // The factor from enlargementFactor relates the source rectangle to the template's
                // pixel size; only factors strictly above kEnlargementWarning are listed.
                const double factor = enlargementFactor(source, QSize(t.spec[s].width, t.spec[s].height));
                if (factor > kEnlargementWarning) report.enlarged.push_back({position, factor});
                if (photo.damaged) report.damaged << position;
                if (photo.profileUnusable) report.profileUnusable << position;
                if (showsBackground(photo, source)) report.background << position;
                // Lost fit is reported only with CheckMove on, and only for a background share
                // strictly above a quarter: 0.3 is listed, exactly 0.25 is not.
                if (state.settings.CheckMove && backgroundShare(photo, source) > 0.25)
                    report.lostFit << position;
                // Every position using a changed photo is listed, while hasChanged added the
                // photo's name only once.
                if (hasChanged(slot.photo)) {
                    report.changedSlots.push_back(g);
                    // Unlike the other lists, this one holds the label without the photo name.
                    report.changedPositions << positionLabel(state, w, g);
                }
            }
        }
    }
    // Stable, so the largest enlargement comes first and equal factors keep the order they were
    // walked in.
    std::stable_sort(report.enlarged.begin(), report.enlarged.end(),
                     [](const auto& a, const auto& b) { return a.factor > b.factor; });
    return report;
}

QString preflightText(const PreflightReport& report) {
    QStringList parts;
    // Each factor is shown with two decimals: 1.5 becomes "1.50 倍".
    if (!report.enlarged.empty()) {
        QStringList lines;
        for (const PreflightReport::Enlarged& e : report.enlarged)
            lines << e.position + QStringLiteral("  ") + QString::number(e.factor, 'f', 2) +
                         QStringLiteral(" 倍");
        parts << QStringLiteral("有 %1 个位置的照片将被放大超过 %2 倍，裁出的图片可能不清晰：\n")
                         .arg(report.enlarged.size())
                         .arg(kEnlargementWarning) +
                     nameList(lines);
    }
    if (!report.damaged.isEmpty())
        parts << QStringLiteral("有 %1 个位置使用了已损坏的照片，裁出的图片可能有灰色区域：\n")
                         .arg(report.damaged.size()) +
                     nameList(report.damaged);
    if (!report.profileUnusable.isEmpty())
        parts << QStringLiteral("有 %1 个位置的照片颜色配置文件无法使用，将按照片中的原始数值裁切：\n")
                         .arg(report.profileUnusable.size()) +
                     nameList(report.profileUnusable);
    if (!report.background.isEmpty())
        parts << QStringLiteral("有 %1 个位置的裁图框超出了照片，超出的部分将是裁图背景色：\n")
                         .arg(report.background.size()) +
                     nameList(report.background);
    if (!report.lostFit.isEmpty())
        parts << QStringLiteral("有 %1 个位置的照片已不再填满裁图框，超过四分之一将是裁图背景色：\n")
                         .arg(report.lostFit.size()) +
                     nameList(report.lostFit);
    // The test uses changedPositions, but the first count is of photos: one changed photo used in
    // three positions reads as 1 photo, then 3 positions.
    if (!report.changedPositions.isEmpty())
        parts << QStringLiteral("有 %1 张照片在读入后已被修改或移走：\n").arg(report.changedPhotos.size()) +
                     nameList(report.changedPhotos) +
                     QStringLiteral("\n使用它们的 %1 个位置不会写入（请先“更新照片”并检查裁图）：\n")
                         .arg(report.changedPositions.size()) +
                     nameList(report.changedPositions);
    if (!report.overwritten.isEmpty()) {
        QStringList names;
        // Shown with the platform's path separators.
        for (const QString& file : report.overwritten)
            names << QDir::toNativeSeparators(file);
        parts << QStringLiteral("输出文件夹中已有 %1 个文件不是这个工作裁出的，继续将覆盖它们：\n")
                         .arg(report.overwritten.size()) +
                     nameList(names);
    }
    if (!report.updatedCopies.isEmpty()) {
        QStringList names;
        for (const QString& folder : report.updatedCopies)
            names << QDir::toNativeSeparators(folder);
        parts << QStringLiteral("有 %1 个模板副本已经存在，将只更新其中“照片”文件夹的图片：\n")
                         .arg(report.updatedCopies.size()) +
                     nameList(names);
    }
    if (!report.copyProblems.isEmpty())
        parts << QStringLiteral("有 %1 个模板无法复制，它们只输出裁出的图片：\n")
                         .arg(report.copyProblems.size()) +
                     nameList(report.copyProblems);
    // The closing question is always added, so with every list empty the text is that question
    // alone.
    parts << QStringLiteral("继续裁图？");
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace zanfold
