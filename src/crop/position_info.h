#pragma once

#include "core/app_state.h"

#include <QString>

namespace zanfold {

// What the window tells about a photo or a position where the user looks: the status line and the tips.

// " 12:          IMG_0012.jpg  ( 6000 × 4000 )": photo p (from 0) in status part 1.
QString photoStatusText(const AppState& state, int p);

// The tip of a strip photo: file name, pixel size and orientation, uses, and what is wrong with its file.
QString stripPhotoTip(const AppState& state, int p);

// The tip of position n of the shown specification: its name, output size, photo, how much the output
// enlarges the photo and, when the crop leaves the photo, how much of the output is background.
QString positionTip(const AppState& state, int n);

} // namespace zanfold
