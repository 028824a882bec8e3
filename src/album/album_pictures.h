#pragma once

#include "album/picture_loader.h"
#include "album/thumb_cache.h"
#include "core/app_state.h"
#include "core/ui.h"

#include <functional>
#include <memory>
#include <vector>

namespace zanfold {

// The second stage of an import: the album is usable from its photos' headers, while their thumbnails,
// damaged marks and faces are made in the background and put into the records as they arrive.
struct BackgroundPictures {
    std::unique_ptr<PictureLoader> loader;
    QString cacheFile;
    qint64 cacheLimit = 0;
    int cacheMode = 0;
    std::vector<CacheRow> rows; // fresh decodes, for the cache when the stage ends
    QStringList damaged;        // photos found damaged, unusable profiles, files that no longer decode
    QStringList profiles;
    QStringList failed;
    bool reportDue = false; // the stage ended with something to tell: said once no mouse button is held
};

// Starts the second stage for every photo still without its picture (and, with FaceCrop on, its faces).
void startPictures(AppState& state, Ui& ui);

// Stops the second stage: the results made so far are put into the records and kept in the cache, the
// photos without a picture stay so (they are asked for again when needed).
void stopPictures(AppState& state, Ui& ui);

// Puts the results that arrived into the records (and every record the undo history keeps), repaints
// their cells and moves the indicator; at the end keeps the fresh thumbnails in the cache. The number of
// results taken.
int deliverPictures(AppState& state, Ui& ui);

// The photos the strip shows come next: their pictures are made before the others still waiting.
void preferShownPictures(AppState& state);

// Whether the second stage still has work queued or running, or results not yet put into the records.
bool picturesRunning(const AppState& state);

// Waits, with progress and the cancel button, until the photos have their pictures (and, with `faces`,
// their faces), asking for them first. False when the user cancelled.
bool waitForPictures(AppState& state, Ui& ui, const std::vector<int>& photos, bool faces);

// Runs an allocation. With FaceCrop on, the photos it placed whose faces were not known yet get them first
// (waiting for the background, cancellable), and their positions are then placed as they would have been
// with the faces known; the other positions are left as the allocation made them.
void allocateWithFaces(AppState& state, Ui& ui, const std::function<void()>& allocate);

// FaceCrop was turned on: every photo without faces gets them in the background.
void wantFaces(AppState& state, Ui& ui);

// The message about damaged and unreadable photos the second stage found, once it has ended.
void reportPictures(AppState& state, Ui& ui);

} // namespace zanfold
