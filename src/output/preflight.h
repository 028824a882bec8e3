#pragma once

#include "core/app_state.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zanfold {

// What the batch is about to deliver that the user may not expect: positions whose photo is enlarged
// beyond kEnlargementWarning (softer output), positions using damaged photos, and crops that reach outside
// their photo (background shows). Read before any file is written.
struct PreflightReport {
    struct Enlarged {
        QString position; // "模板：A001（IMG_0001.jpg）"
        double factor = 0;
    };
    std::vector<Enlarged> enlarged; // the worst first
    QStringList damaged;
    QStringList profileUnusable; // positions whose photo's colour profile could not be used
    QStringList background;
    // Positions more than a quarter background although CheckMove kept every crop inside its photo: the
    // photo no longer fits the crop (a project reopened over a photo that changed shape).
    QStringList lostFit;
    // Photos whose files changed (or went) since they were read, and the positions that use them: those
    // are not written, since their crops were made on the old pictures.
    QStringList changedPhotos;
    std::vector<int> changedSlots; // global position numbers
    QStringList changedPositions;
    // Files already in the output folders that this work did not write (another album's of the same
    // folder name): the batch would replace them.
    QStringList overwritten;
    // Template copies of earlier batches whose 照片 files this one rewrites, and templates that cannot be
    // copied (the reasons).
    QStringList updatedCopies;
    QStringList copyProblems;
    // Background alone is what CheckMove off asked for; the rest is worth a question.
    bool worthAsking() const {
        return !enlarged.empty() || !damaged.empty() || !profileUnusable.isEmpty() || !lostFit.isEmpty() ||
               !changedPositions.isEmpty() || !overwritten.isEmpty() || !updatedCopies.isEmpty() ||
               !copyProblems.isEmpty();
    }
};

// "模板：A001（IMG_0001.jpg）": position g of work template w with its photo, as the notices name it.
QString positionWithPhoto(const AppState& state, int w, int g);

// Every position that holds a photo, as the batch would render it.
PreflightReport preflightCheck(const AppState& state);

// The one summary shown before the batch, ending in "继续裁图？".
QString preflightText(const PreflightReport& report);

} // namespace zanfold
