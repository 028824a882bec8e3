#include "imaging/hidden_file.h"

namespace zanfold {

void hideFile(const QString&) {
    // The name starts with a dot: listings leave it out already.
}

} // namespace zanfold
