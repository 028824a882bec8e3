#pragma once

#include "core/app_state.h"

#include <QDialog>

#include <vector>

class QListWidget;

namespace zanfold {

// Shows the selected photo and lets the user pick one of the candidates beside it (校准相机时间…: a photo
// of another camera taken at the same moment). Each candidate shows its picture, name, camera and time.
class PhotoPickDialog : public QDialog {
    Q_OBJECT
public:
    PhotoPickDialog(const AppState& state, const QString& title, const std::vector<int>& candidates,
                    QWidget* parent);
    // The place in Photos of the candidate picked; -1 when none is.
    int picked() const;
    QListWidget* list() const { return list_; }

private:
    std::vector<int> candidates_;
    QListWidget* list_ = nullptr;
};

// What the dialog writes under a photo: its name, its camera and its (corrected) capture time.
QString pickCaption(const AppState& state, const PhotoRecord& photo);

} // namespace zanfold
