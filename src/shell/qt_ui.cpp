/*
 * Implements the Ui interface on Qt widgets. Nearly every call is forwarded to the attached
 * MainWindow and does nothing once the window is gone, because the QPointer then reads null.
 * Message boxes and file, folder and colour dialogs are parented to owner(), so they open over
 * whatever modal dialog is active. progress() and hideProgress() share waiting_, so the busy
 * override cursor is pushed once per run of work and popped once. The settings, template, crop and
 * photo-pick dialogs are built on the stack and run modally on the main window.
 */
#include "shell/qt_ui.h"

#include "album/strip.h"
#include "core/text.h"
#include "shell/crop_dialog.h"
#include "shell/main_window.h"
#include "shell/photo_pick_dialog.h"
#include "shell/settings_dialog.h"
#include "shell/template_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QUrl>

namespace zanfold {

namespace {

// Warning and Exclamation both map to the warning icon; any value not listed here gets no icon.
QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// Each of the four answers maps to its button. For any other value the function returns NoButton;
// the box then finds no button for it and no default is set.
QMessageBox::StandardButton boxButton(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

} // namespace

QWidget* QtUi::owner() const {
    // A dialog open over the window (the template window, the custom template editor) owns what its
    // rules show, so it stays in front of them.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return window_;
}

Answer QtUi::message(const QString& text, Icon icon, Buttons buttons, const QString& caption,
                     Answer byDefault) {
    // An empty caption falls back to the application title. The box starts with no buttons and
    // gets them from the Buttons value.
    QMessageBox box(boxIcon(icon), caption.isEmpty() ? state_.AppTitle : caption, text, QMessageBox::NoButton,
                    owner());
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // The default is set only if that button is shown. For example, Answer::Cancel with
    // Buttons::YesNo finds no button, so Qt's own choice of default stays.
    if (QAbstractButton* preferred = box.button(boxButton(byDefault)))
        box.setDefaultButton(qobject_cast<QPushButton*>(preferred));
    // Ok, Yes and No map back to their answers; every other result of exec() becomes Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

QString QtUi::browseFolder(const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(owner(), title, start);
}

QString QtUi::openFile(const QString& title, const QString& filter, const QString& start) {
    return QFileDialog::getOpenFileName(owner(), title, start, filter);
}

QString QtUi::saveFile(const QString& title, const QString& filter, const QString& start,
                       const QString& proposed) {
    // The dialog starts at the proposed name alone when start is empty, otherwise at
    // start/proposed.
    QFileDialog dialog(owner(), title, start.isEmpty() ? proposed : start + QLatin1Char('/') + proposed,
                       filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the filter's extension itself, so its overwrite question sees the real name.
    const QString suffix = filterSuffix(filter);
    dialog.setDefaultSuffix(suffix);
    // Cancelling, or accepting with no file chosen, returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = dialog.selectedFiles().front();
    // The name is returned as chosen when the filter has no extension or the user typed one.
    if (suffix.isEmpty() || !QFileInfo(chosen).suffix().isEmpty()) return chosen;
    // A desktop's own dialog may hand back the name as typed: the file really written is checked here.
    const QString path = chosen + QLatin1Char('.') + suffix;
    if (QFileInfo::exists(path) &&
        message(QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(path)),
                Icon::Warning, Buttons::YesNo, title, Answer::No) != Answer::Yes)
        return {};
    return path;
}

void QtUi::setStatus(int part, const QString& text) {
    // Only parts 1 to 3 exist; statusPart() indexes its array with part - 1.
    if (window_ && part >= 1 && part <= 3) window_->statusPart(part)->setText(text);
}

// The range and value are updated on every call. The bar is shown, using the value of
// CancelOffered at that moment, only when it is hidden, so later calls only move it.
void QtUi::progress(int value, int max) {
    if (!window_) return;
    if (!waiting_) {
        // The progress bar shows while work runs, and the pointer says the window takes no input.
        waiting_ = true;
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    QProgressBar* bar = window_->progressBar();
    bar->setRange(0, max);
    bar->setValue(value);
    if (!bar->isVisible()) window_->showProgress(state_.CancelOffered);
}

void QtUi::backgroundProgress(int done, int total) {
    if (window_) window_->showPictures(done, total);
}

// When no work was running, no cursor is restored, which keeps the override-cursor stack balanced.
void QtUi::hideProgress() {
    if (waiting_) {
        waiting_ = false;
        QGuiApplication::restoreOverrideCursor();
    }
    if (window_) window_->hideProgress();
}

void QtUi::setCommandEnabled(int commandId, bool enabled) {
    if (!window_) return;
    // Every action stored under this command id changes together.
    for (QAction* action : window_->actionsFor(commandId))
        action->setEnabled(enabled);
}

void QtUi::setCaption(const QString& caption) {
    if (window_) window_->showCaption(caption);
}

void QtUi::redraw(View view) {
    if (!window_) return;
    switch (view) {
    case View::Strip:
        window_->refreshStrip();
        break;
    case View::Canvas:
        window_->canvasPanel()->update();
        break;
    case View::SelectedCell:
        // Repaints only the canvas position held in CurrentSlot.
        window_->updateCanvasCell(state_.CurrentSlot);
        break;
    }
}

void QtUi::redrawCell(int n) {
    if (window_) window_->updateCanvasCell(n);
}

void QtUi::redrawStripPhoto(int p) {
    if (window_) window_->updateStripPhoto(p);
}

void QtUi::setTabs(TabStrip strip, const QStringList& texts, int current) {
    if (window_) window_->showTabs(strip, texts, current);
}

void QtUi::placeCanvas(const CanvasPlacement& placement) {
    if (window_) window_->placeCanvas(placement);
}

void QtUi::setCanvasScroll(int firstRow) {
    if (window_) window_->canvasScrollBar()->setValue(firstRow);
}

void QtUi::showPhoto(int index) {
    if (!window_) return;
    // The index is selected through PHOTO_SELECTINDEX, and then the strip is laid out again so the
    // change appears.
    PHOTO_SELECTINDEX(state_, *this, index);
    window_->refreshStrip();
}

// Colours are passed as integers with red in the low byte, green in the next and blue above it.
// For example, 0x0000FF is pure red. Cancelling returns -1, so callers can tell it apart from
// black, which is 0.
int QtUi::chooseColour(int initial) {
    const QColor chosen =
        QColorDialog::getColor(QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF), owner(),
                               QStringLiteral("颜色"));
    if (!chosen.isValid()) return -1;
    return chosen.red() | chosen.green() << 8 | chosen.blue() << 16;
}

void QtUi::showSettings() {
    SettingsDialog dialog(state_, *this, window_);
    dialog.exec();
}

void QtUi::setBusy(bool busy) {
    if (window_) window_->showBusy(busy);
}

void QtUi::showTemplateWindow() {
    TemplateDialog dialog(state_, *this, window_);
    // The template dialog is run with its own runModal() rather than exec().
    dialog.runModal();
}

void QtUi::showCropView() {
    CropDialog dialog(state_, *this, window_);
    dialog.exec();
}

int QtUi::pickPhoto(const QString& title, const std::vector<int>& candidates) {
    PhotoPickDialog dialog(state_, title, candidates, window_);
    // Returns -1 both when the dialog is cancelled and when it is accepted with nothing picked.
    return dialog.exec() == QDialog::Accepted ? dialog.picked() : -1;
}

bool QtUi::openInShell(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtUi::processEvents() {
    // Handles pending events for at most 20 ms, so long work keeps the window responsive without
    // being slowed much.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void QtUi::quit() {
    // Through the window's close, which asks about unsaved work first.
    if (window_)
        window_->close();
    else
        QCoreApplication::quit();
}

} // namespace zanfold
