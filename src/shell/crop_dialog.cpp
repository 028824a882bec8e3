/*
 * A resizable dialog shows the selected slot's photo large with its crop frame. The frame can be
 * dragged with the mouse, zoomed with the wheel, set by keypad presets or moved by arrow keys.
 * CropPictureView decodes the photo at a size that fits the view, darkens what lies outside the
 * frame and overlays the slot's mask. Each mouse edit calls changed, so the dialog's info line
 * follows. CropDialog copies the slot on opening; edits go straight into state, so OK keeps them
 * and reject writes the copy back. A slot with a photo must be selected, because nothing here
 * checks the indexes.
 */
#include "shell/crop_dialog.h"

#include "core/commands.h"
#include "core/palette.h"
#include "crop/canvas.h"
#include "crop/crop_geometry.h"
#include "crop/crop_view.h"
#include "crop/slots.h"
#include "shell/views.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zanfold {

namespace {

const QColor kViewBackground(60, 60, 60);
// Alpha 150 of 255 darkens the picture outside the frame without hiding it.
const QColor kOutside(0, 0, 0, 150);

// Indexes Slots with currentSlotIndex unchecked, so an index of -1 must never get here.
const SlotRecord& selectedSlot(const AppState& state) {
    return state.Slots[currentSlotIndex(state)];
}

} // namespace

CropPictureView::CropPictureView(AppState& state, Ui& ui, QWidget* parent)
    : QWidget(parent), state_(state), ui_(ui) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
    // A single-shot timer that start() restarts, so a run of resize events leads to one decode,
    // 200 ms after the last one.
    redecode_.setSingleShot(true);
    redecode_.setInterval(200);
    connect(&redecode_, &QTimer::timeout, this, [this] {
        decode();
        update();
    });
}

QSize CropPictureView::wantedPixels() const {
    const SlotRecord& slot = selectedSlot(state_);
    const PhotoRecord& photo = state_.Photos[slot.photo];
    // The size the picture takes in the view at its current size, turned into decode pixels with
    // the screen's device pixel ratio.
    return cropViewDecodeSize(photo, placeCropView(photo, slot, size()).picture.size(), devicePixelRatioF());
}

void CropPictureView::decode() {
    const PhotoRecord& photo = state_.Photos[selectedSlot(state_).photo];
    const QSize pixels = wantedPixels();
    // With an empty size, for example a view not yet laid out, nothing is decoded and picture_
    // keeps what it had.
    if (pixels.isEmpty()) return;
    QString error;
    QImage picture = cropViewPicture(state_, photo, pixels, &error);
    if (picture.isNull()) {
        // The file is gone or changed: the crop can still be set on the thumbnail.
        readError_ = error;
        // The thumbnail is used only when nothing is shown yet; an earlier full decode is kept.
        if (picture_.isNull()) picture_ = photo.thumb;
        return;
    }
    readError_.clear();
    picture_ = std::move(picture);
}

// The first resize decodes at once. Later ones queue a decode only when the view needs more pixels
// than the decoded picture has, and never after a read error. A shrinking view keeps the larger
// picture and scales it down.
void CropPictureView::resizeEvent(QResizeEvent*) {
    if (picture_.isNull()) {
        decode();
        return;
    }
    const QSize wanted = wantedPixels();
    if (readError_.isEmpty() && (wanted.width() > picture_.width() || wanted.height() > picture_.height()))
        redecode_.start();
}

void CropPictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kViewBackground);
    const SlotRecord& slot = selectedSlot(state_);
    const CropViewPlacement place = placeCropView(state_.Photos[slot.photo], slot, size());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(place.picture, picture_);
    // Everything of the photo the output leaves out is darkened.
    QPainterPath outside;
    outside.addRect(place.picture);
    QPainterPath frame;
    frame.addRect(place.frame);
    // Subtracting the frame path leaves only the part of the picture outside the frame, which is
    // darkened.
    p.fillPath(outside.subtracted(frame), kOutside);
    if (!slot.mask.isNull()) {
        p.setOpacity(palette::kFadedOpacity);
        p.drawImage(place.frame, slot.mask);
        // Opacity goes back to full so the frame outline is not faded too.
        p.setOpacity(1.0);
    }
    p.setPen(QPen(QColor::fromRgba(palette::kHighlightPen), palette::kPenWidth));
    p.drawRect(place.frame);
}

void CropPictureView::edited() {
    update();
    if (changed) changed();
}

void CropPictureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const SlotRecord& slot = selectedSlot(state_);
    dragging_ = true;
    // The press point and the crop at press are kept, so each move shifts the crop by the whole
    // offset since the press, not by the step since the last move.
    pressAt_ = event->position();
    pressCrop_ = QPoint(slot.cropX, slot.cropY);
    setCursor(Qt::SizeAllCursor);
}

void CropPictureView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const SlotRecord& slot = selectedSlot(state_);
    const double scale = placeCropView(state_.Photos[slot.photo], slot, size()).scale;
    // The frame follows the pointer over the photo.
    CLIP_SHIFT(state_, ui_, pressCrop_, thumbDelta(event->position() - pressAt_, scale));
    edited();
}

void CropPictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    unsetCursor();
}

void CropPictureView::wheelEvent(QWheelEvent* event) {
    const int step = wheelStep(event);
    // The wheel is ignored while dragging and when the step comes out as zero.
    if (step == 0 || dragging_) return;
    // As on the canvas: away from the user shows the photo larger (a smaller frame).
    CLIP_ZOOM(state_, ui_, step < 0);
    edited();
}

CropDialog::CropDialog(AppState& state, Ui& ui, QWidget* owner)
    : QDialog(owner), state_(state), ui_(ui), slot_(currentSlotIndex(state)), saved_(state.Slots[slot_]) {
    setWindowTitle(QStringLiteral("放大调整 - ") + saved_.name);
    setSizeGripEnabled(true);
    view_ = new CropPictureView(state_, ui_, this);
    view_->changed = [this] { showInfo(); };
    info_ = new QLabel(this);
    info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(info_, 1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    // Keys reach the rules whichever child has the focus: a button would take the arrows to move focus.
    for (QWidget* w :
         {static_cast<QWidget*>(view_), static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)})
        w->installEventFilter(this);
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Four fifths of the screen's free area, at least 640 × 480; for example, 1920 × 1040 gives
    // 1536 × 832.
    resize(std::max(640, area.width() * 4 / 5), std::max(480, area.height() * 4 / 5));
    view_->setFocus();
    showInfo();
}

void CropDialog::showInfo() {
    QString text = cropViewInfo(state_);
    if (!view_->readError().isEmpty())
        text += QStringLiteral("\n照片文件无法读取，显示的是缩略图：") + view_->readError();
    info_->setText(text);
    // The enlargement warning of the canvas, in words here.
    const bool soft = enlargedTooMuch(state_, state_.CurrentSlot);
    info_->setStyleSheet(soft ? QStringLiteral("color: #c00000;") : QString());
    info_->setToolTip(soft ? enlargedMarkerText() : QString());
}

void CropDialog::reject() {
    // Only the crop changed while the dialog showed: the position goes back whole.
    state_.Slots[slot_] = saved_;
    ui_.redraw(View::SelectedCell);
    QDialog::reject();
}

bool CropDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int preset = command::keypadPreset(key->key(), key->modifiers());
    const command::ArrowStep arrow = command::arrowStep(key->key(), key->modifiers());
    // A keypad preset takes precedence over an arrow for the same key.
    if (preset >= 0) {
        CLIP_SETPOS(state_, ui_, preset);
    } else if (arrow.moves()) {
        const SlotRecord& slot = state_.Slots[slot_];
        CLIP_SHIFT(state_, ui_, QPoint(slot.cropX, slot.cropY), QPoint(arrow.dx, arrow.dy));
    } else {
        return QDialog::eventFilter(watched, event);
    }
    // Key edits do not go through edited, so the repaint and the info line are done here;
    // returning true stops the key from reaching the child.
    view_->update();
    showInfo();
    return true;
}

} // namespace zanfold
