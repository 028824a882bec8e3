#pragma once

#include "core/app_state.h"
#include "core/ui.h"

#include <QWidget>

class QMenu;
class QWheelEvent;

namespace zanfold {

// The picture a photo's thumbnail is drawn from: the one made for a high-density screen when there is one,
// the camera's embedded one while the picture is still being read.
const QImage& shownThumb(const PhotoRecord& photo);
// The photo's shown thumbnail stretched onto `target` (the camera's embedded one while its picture is still
// being read); a plain grey when there is none yet.
void drawThumb(QPainter& p, const QRect& target, const PhotoRecord& photo);

// Answers a tool-tip event: shows `text` where the pointer rests, or takes the last tip away (and ignores
// the event) when there is nothing to tell there.
bool showTip(QWidget* widget, QEvent* event, const QString& text);

// One wheel notch read for scrolling and zooming: +1 towards the user, -1 away from the user, 0 for a
// horizontal wheel or a tilt, which must change nothing.
int wheelStep(const QWheelEvent* event);

// The stages of carrying a photo from the strip: picked up by the first move after a press on it, carried
// while the mouse moves, dropped where the button is released, or given up when the work changed meanwhile.
enum class PhotoDragStep { Start, Move, Drop, Cancel };

// The photo strip: paints the thumbnails of the visible rows with their use counts, selects on a press,
// carries a photo from the first move after it, opens the photo menu, scrolls with the wheel and takes
// dropped album folders.
class StripView : public QWidget {
    Q_OBJECT
public:
    StripView(AppState& state, Ui& ui, QWidget* parent);
    // Called before the photo menu opens, to fill it for the selected photo.
    std::function<void(QMenu*)> preparePhotoMenu;
    QMenu* photoMenu = nullptr;
    std::function<void(int delta)> scrollBy;
    // Carries the selected photo: the strip point of the press and the pointer's screen position.
    std::function<void(PhotoDragStep, QPoint press, QPoint global)> photoDrag;
    // Gives up a photo being carried: an undo or a key changed the work under the pointer.
    void cancelCarry();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    AppState& state_;
    Ui& ui_;
    bool dragArmed_ = false; // StripDragArmed
    bool carrying_ = false;
    QPoint pressPoint_; // StripPressX, StripPressY
};

// The crop canvas: paints the positions of the shown specification with their crops and masks, selects,
// drags and zooms the photo in a frame and opens the position menu.
class CanvasView : public QWidget {
    Q_OBJECT
public:
    CanvasView(AppState& state, Ui& ui, QWidget* parent);
    QMenu* positionMenu = nullptr;
    std::function<void(int delta)> scrollBy;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What the pointer at `at` is told: the enlargement marker's meaning, a position's facts, or nothing.
    QString tipAt(QPoint at);

    AppState& state_;
    Ui& ui_;
    bool dragging_ = false;
};

} // namespace zanfold
