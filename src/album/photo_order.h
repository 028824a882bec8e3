#pragma once

#include "core/app_state.h"
#include "core/ui.h"

#include <QString>

#include <map>

namespace zanfold {

// The album's order: orientation groups (landscape, portrait, square), and inside each group the order
// PhotoOrder asks for: 0 the files' order (JPEGs by name, then the other kinds by name), 1 capture time
// (each camera's clock corrected by its offset), ties by name.
bool photoBefore(const AppState& state, const PhotoRecord& a, const PhotoRecord& b);

// The photo's capture time with its camera's offset.
qint64 correctedTime(const AppState& state, const PhotoRecord& photo);

// Sorts `Photos` into the album's order (before PHOTO_UPINDEX; `index` still gives each one's old place).
void sortAlbum(AppState& state);

// Puts the album into its order again (after PhotoOrder or an offset changed): the positions keep their
// photos, the selected photo stays selected and in view. Nothing when the order is already right.
void applyPhotoOrder(AppState& state, Ui& ui);

// "校准相机时间…": the user picks a photo of another camera taken at the same moment as the selected one;
// that camera's offset is set so both show one time, kept for this album folder, and the order applied.
void calibrateCameraTime(AppState& state, Ui& ui);

// The photos the user may pick for the selected one: those of other cameras, in album order.
std::vector<int> calibrationCandidates(const AppState& state);

// An offset as the user reads it: "+1:00:00", "-0:02:30.500".
QString offsetText(qint64 ms);

// Where the cameras' offsets are kept, beside the thumbnail cache.
QString defaultCameraClockFile();

// The offsets kept for an album folder in the clock file (none when it has none or cannot be read), and
// keeping them there (an empty text, or the reason it failed).
std::map<QString, qint64> readCameraOffsets(const QString& clockFile, const QString& albumFolder);
QString writeCameraOffsets(const QString& clockFile, const QString& albumFolder,
                           const std::map<QString, qint64>& offsets);

} // namespace zanfold
