#include "cli/console_ui.h"

#include "cli/console.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace zanfold {

namespace {

// Icons not listed in the switch print as "message".
const char* iconWord(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return "info";
    case Icon::Warning:
    case Icon::Exclamation:
        return "warning";
    case Icon::Error:
        return "error";
    case Icon::Question:
        return "question";
    default:
        return "message";
    }
}

} // namespace

namespace {

// Set by the signal handler, read while work runs; lock-free, so the handler may touch it.
std::atomic<bool> stopSignalled{false};
// The build fails if the flag could need a lock, which a signal handler must not take.
static_assert(std::atomic<bool>::is_always_lock_free);

void onStopSignal() {
    stopSignalled.store(true);
}

} // namespace

ConsoleUi::ConsoleUi() : terminal_(isTerminal(stderr)) {}

void ConsoleUi::stopOnSignals(CancelFlag& cancel) {
    cancel_ = &cancel;
    onInterrupt(onStopSignal);
}

void ConsoleUi::processEvents() {
    // Nothing is cancelled until stopOnSignals has run and work calls processEvents.
    if (cancel_ && stopSignalled.load()) cancel_->request();
}

Answer ConsoleUi::message(const QString& text, Icon icon, Buttons buttons, const QString&, Answer) {
    if (icon == Icon::Warning || icon == Icon::Error || icon == Icon::Exclamation) ++problems_;
    // Confirmations are answered silently; a question with 是/否 carries a summary the user must read.
    silentQuestion_ = icon == Icon::Question && buttons != Buttons::YesNo ? text : QString();
    // A progress bar still on the terminal line gets a line break first, so the message starts on
    // its own line.
    if (silentQuestion_.isEmpty())
        writeText(stderr, QStringLiteral("%1%2: %3\n")
                              .arg(terminal_ && lastPercent_ >= 0 ? QStringLiteral("\n") : QString(),
                                   QLatin1String(iconWord(icon)), text));
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

QString ConsoleUi::browseFolder(const QString& title, const QString&) {
    // A preset folder answers one request and is then cleared.
    if (!folder_.isEmpty()) return std::exchange(folder_, QString());
    // Nobody can pick a folder here: the question that led to it says what was missing.
    ++problems_;
    writeText(stderr, QStringLiteral("error: %1\n%2：命令行中无法选择文件夹\n")
                          .arg(std::exchange(silentQuestion_, QString()), title));
    return {};
}
QString ConsoleUi::openFile(const QString&, const QString&, const QString&) {
    return {};
}
QString ConsoleUi::saveFile(const QString&, const QString&, const QString&, const QString&) {
    return {};
}

void ConsoleUi::setStatus(int, const QString&) {}

void ConsoleUi::progress(int value, int max) {
    // A zero max counts as done; 3 of 8 gives 37 %, so 11 of 30 marks.
    const int percent = max > 0 ? value * 100 / max : 100;
    if (percent == lastPercent_) return;
    if (terminal_) {
        const int filled = percent * 30 / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%% (%d/%d)", QByteArray(filled, '#').constData(),
                     QByteArray(30 - filled, '.').constData(), percent, value, max);
    } else if (percent / 10 != lastPercent_ / 10 || value == max) {
        std::fprintf(stderr, "progress %d/%d\n", value, max);
    }
    std::fflush(stderr);
    lastPercent_ = percent;
}

void ConsoleUi::hideProgress() {
    if (terminal_ && lastPercent_ >= 0) std::fprintf(stderr, "\n");
    // Resetting to -1 makes the next progress call print, and it stops message adding a line
    // break.
    lastPercent_ = -1;
}

} // namespace zanfold
