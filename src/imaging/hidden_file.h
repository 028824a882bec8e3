#pragma once

#include <QString>

namespace zanfold {

// Keeps a bookkeeping file of ours out of the user's listings: a leading dot does that on Unix-like systems;
// on Windows the file gets the hidden attribute. Best effort: a file left visible is still correct.
void hideFile(const QString& path);

} // namespace zanfold
