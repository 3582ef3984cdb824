#pragma once

#include <functional>

#include <QWidget>

#include "ui/scenes/model/OwnSceneRows.h"

class QLabel;

namespace lumora {

class LookSwatchView;
class TimelineGroupToggle;

// One row of the own scenes list, drawn on the run-of-show rail. It has no actions of its own but
// the fold toggle; the list takes its clicks and menu.
class OwnSceneRowView : public QWidget {
public:
    OwnSceneRowView(const OwnSceneRowModel& model, std::function<void()> toggle, QWidget* parent = nullptr);
    const OwnSceneRowModel& model() const { return model_; }
    LookSwatchView* swatch() const { return swatch_; }
    QLabel* subtitle() const { return subtitle_; }
    TimelineGroupToggle* foldToggle() const { return toggle_; }

private:
    OwnSceneRowModel model_;
    LookSwatchView* swatch_;
    QLabel* subtitle_;
    TimelineGroupToggle* toggle_ = nullptr;
};

}  // namespace lumora
