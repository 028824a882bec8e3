#pragma once

namespace zanfold {

// Lowers the calling thread's priority for work the user does not wait for: the window and any user action
// go first, yet the thread still runs while other programs keep the processor busy. Best effort.
void lowerThisThreadPriority();

} // namespace zanfold
