/*
 * Drops the calling thread to below-normal priority on Windows, ignoring any failure.
 */
#include "core/thread_priority.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace zanfold {

void lowerThisThreadPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace zanfold
