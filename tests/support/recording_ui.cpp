/*
 * Implements the recording Ui. Each call appends to, or overwrites, a public field the test
 * inspects afterwards, and each dialog takes its answer from the front of a scripted queue,
 * falling back to a fixed answer once the queue is empty. Hooks such as onPick, onSettings,
 * onTemplateWindow and onProcessEvents let a test act at the moment the code under test opens a
 * dialog or waits.
 */
#include "support/recording_ui.h"

namespace zanfold::test {

namespace {

// Each call consumes one scripted value; an empty script gives the fallback every time.
template <typename T> T takeFront(std::deque<T>& script, T fallback) {
    if (script.empty()) return fallback;
    T value = script.front();
    script.pop_front();
    return value;
}

} // namespace

Answer RecordingUi::message(const QString& text, Icon icon, Buttons buttons, const QString& captionText,
                            Answer byDefault) {
    messages.push_back({text, icon, buttons, captionText, byDefault});
    // A box with only an Ok button consumes no scripted answer.
    if (buttons == Buttons::Ok) return Answer::Ok;
    // Boxes with Yes fall back to Yes, others to Ok. With answers {No}, a first YesNo box gets No
    // and a second gets Yes.
    const bool yes = buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel;
    return takeFront(answers, yes ? Answer::Yes : Answer::Ok);
}

QString RecordingUi::browseFolder(const QString& title, const QString& start) {
    folderDialogs.emplace_back(title, start);
    return takeFront(folders, QString());
}

QString RecordingUi::openFile(const QString&, const QString&, const QString&) {
    return takeFront(openFiles, QString());
}

QString RecordingUi::saveFile(const QString&, const QString&, const QString&, const QString&) {
    return takeFront(saveFiles, QString());
}

void RecordingUi::setStatus(int part, const QString& text) {
    // status keeps only the last text per part, while statusHistory keeps every call, for example
    // "2:Ready".
    status[part] = text;
    statusHistory.push_back(QString::number(part) + QLatin1Char(':') + text);
}

void RecordingUi::progress(int value, int max) {
    progressCalls.emplace_back(value, max);
}

void RecordingUi::hideProgress() {
    ++progressHidden;
}

void RecordingUi::backgroundProgress(int done, int total) {
    background = {done, total};
}

void RecordingUi::setCommandEnabled(int commandId, bool on) {
    enabled[commandId] = on;
}

void RecordingUi::setCaption(const QString& text) {
    caption = text;
}

void RecordingUi::redraw(View view) {
    redraws.push_back(view);
}

void RecordingUi::redrawCell(int n) {
    cellRedraws.push_back(n);
}

void RecordingUi::redrawStripPhoto(int p) {
    stripPhotoRedraws.push_back(p);
}

void RecordingUi::setTabs(TabStrip strip, const QStringList& texts, int current) {
    tabs[strip] = texts;
    currentTab[strip] = current;
}

void RecordingUi::placeCanvas(const CanvasPlacement& placement) {
    placements.push_back(placement);
}

void RecordingUi::setCanvasScroll(int firstRow) {
    canvasScroll = firstRow;
}

void RecordingUi::showPhoto(int index) {
    shownPhoto = index;
}

int RecordingUi::chooseColour(int) {
    return takeFront(colours, -1);
}

int RecordingUi::pickPhoto(const QString&, const std::vector<int>& candidates) {
    offered = candidates;
    // offered records the candidates even when no onPick is set and the pick is cancelled.
    return onPick ? onPick(candidates) : -1;
}

void RecordingUi::showSettings() {
    ++settingsDialogs;
    if (onSettings) onSettings();
}

void RecordingUi::setBusy(bool on) {
    busy.push_back(on);
}

void RecordingUi::showTemplateWindow() {
    ++templateWindows;
    if (onTemplateWindow) onTemplateWindow();
}

bool RecordingUi::openInShell(const QString& path) {
    opened << path;
    return openSucceeds;
}

void RecordingUi::processEvents() {
    ++eventsProcessed;
    // The counter rises before onProcessEvents runs, so the hook sees its own call already
    // counted.
    if (onProcessEvents) onProcessEvents();
}

void RecordingUi::quit() {
    ++quitCalls;
}

} // namespace zanfold::test
