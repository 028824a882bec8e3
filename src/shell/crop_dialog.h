#pragma once

#include "core/app_state.h"
#include "core/ui.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

class QLabel;
class QPushButton;

namespace zanfold {

// The whole photo of the selected position, large, with the crop frame over it: the frame moves with a
// drag, the wheel zooms it, the keypad presets and the arrow keys place it as on the canvas.
class CropPictureView : public QWidget {
    Q_OBJECT
public:
    CropPictureView(AppState& state, Ui& ui, QWidget* parent);
    // Called after every change of the crop.
    std::function<void()> changed;
    // The reason the photo could not be read (the thumbnail shows instead); empty when it was.
    QString readError() const { return readError_; }
    QSize decodedSize() const { return picture_.size(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The pixels the photo is wanted at for the view's size and the screen's density.
    QSize wantedPixels() const;
    void decode();
    void edited();

    AppState& state_;
    Ui& ui_;
    QImage picture_;
    QString readError_;
    QTimer redecode_; // a larger view is decoded again once the resizing pauses
    bool dragging_ = false;
    QPointF pressAt_;
    QPoint pressCrop_;
};

// "放大调整": the large crop view with the position's facts under it, 确定 and 取消. The crop is edited in
// the work while the dialog shows (the canvas behind follows); 取消 and the close box put it back.
class CropDialog : public QDialog {
    Q_OBJECT
public:
    CropDialog(AppState& state, Ui& ui, QWidget* owner);
    CropPictureView* pictureView() const { return view_; }
    QLabel* infoLabel() const { return info_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showInfo();

    AppState& state_;
    Ui& ui_;
    int slot_ = -1;    // the position's index in Slots
    SlotRecord saved_; // as it was when the dialog opened
    CropPictureView* view_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace zanfold
