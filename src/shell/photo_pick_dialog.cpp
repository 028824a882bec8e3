/*
 * Builds the dialog for picking the photo that was taken at the same moment as the current one:
 * the current photo with its caption and a help text on the left, and the candidates as an icon
 * grid on the right. The OK button stays disabled until a candidate is selected, and a
 * double-click accepts at once. List rows are created in the order of candidates_, which lets
 * picked() turn the selected row back into a place in Photos. pickCaption gives the three-line
 * text shown under each picture.
 */
#include "shell/photo_pick_dialog.h"

#include "album/photo_order.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace zanfold {

namespace {

// Side of the square icon in pixels; the list's icon size and grid cell are derived from it, so
// all three stay consistent.
constexpr int kIcon = 120;

// The photo's picture on a square of the icon's size; grey while it has none yet.
QPixmap iconOf(const PhotoRecord& p) {
    QPixmap square(kIcon, kIcon);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    const QImage picture = !p.thumb.isNull() ? p.thumb : p.preview;
    QSize shape =
        QSize(std::max(1, p.width), std::max(1, p.height)).scaled(kIcon, kIcon, Qt::KeepAspectRatio);
    const QRect box(QPoint((kIcon - shape.width()) / 2, (kIcon - shape.height()) / 2), shape);
    if (picture.isNull())
        painter.fillRect(box, QColor(200, 200, 200));
    else
        painter.drawImage(box, picture);
    return square;
}

} // namespace

QString pickCaption(const AppState& state, const PhotoRecord& photo) {
    // The corrected milliseconds are read as UTC, so the text shows the stored clock value with no
    // local-zone offset added.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(correctedTime(state, photo), QTimeZone::utc());
    return photo.fileName + QLatin1Char('\n') +
           (photo.camera.isEmpty() ? QStringLiteral("未记录相机") : photo.camera) + QLatin1Char('\n') +
           time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           (photo.takenByCamera ? QString() : QStringLiteral("（文件时间）"));
}

PhotoPickDialog::PhotoPickDialog(const AppState& state, const QString& title,
                                 const std::vector<int>& candidates, QWidget* parent)
    : QDialog(parent), candidates_(candidates) {
    setWindowTitle(title);
    resize(820, 560);
    // CurrentPhoto must be a valid place in Photos when the dialog is built.
    const PhotoRecord& mine = state.Photos[state.CurrentPhoto];
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(iconOf(mine));
    auto* caption = new QLabel(pickCaption(state, mine), this);
    caption->setWordWrap(true);
    auto* help = new QLabel(QStringLiteral("右侧是其他相机拍摄的照片。\n选择一张与这张照片在同一时刻拍摄的，"
                                           "那台相机的时间将被校准到与这台相机一致。"),
                            this);
    help->setWordWrap(true);
    left->addWidget(picture);
    left->addWidget(caption);
    left->addSpacing(16);
    left->addWidget(help);
    left->addStretch();
    auto* right = new QVBoxLayout;
    list_ = new QListWidget(this);
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(kIcon, kIcon));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setWordWrap(true);
    list_->setGridSize(QSize(kIcon + 40, kIcon + 64));
    // Row i of the list stands for candidates_[i]; picked() depends on this order being kept.
    for (const int i : candidates_)
        new QListWidgetItem(QIcon(iconOf(state.Photos[i])), pickCaption(state, state.Photos[i]), list_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setEnabled(false);
    // Enabled by a photo the user selected, not by the one the list makes current when it gets the focus.
    connect(list_, &QListWidget::itemSelectionChanged, ok,
            [this, ok] { ok->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(list_);
    right->addWidget(buttons);
    // The left column keeps its natural width (stretch 0), and the list takes all the extra width
    // (stretch 1).
    layout->addLayout(left, 0);
    layout->addLayout(right, 1);
    left->setContentsMargins(0, 0, 12, 0);
    picture->setFixedWidth(220);
}

int PhotoPickDialog::picked() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // Only the first selected item is used. A row outside candidates_ gives -1, the same as no
    // selection.
    const int row = selected.isEmpty() ? -1 : list_->row(selected.front());
    return row >= 0 && row < static_cast<int>(candidates_.size()) ? candidates_[static_cast<size_t>(row)]
                                                                  : -1;
}

} // namespace zanfold
