#pragma once

#include <functional>

#include <QWidget>

#include "ui/scenes/model/ServiceRows.h"

class QLabel;

namespace lumora {

class LookSwatchView;
class TimelineGroupToggle;

// One row of the controller's service list on the run-of-show rail: a controller scene or a
// sub-scene of its look. A picture with a fold toggle; the list gives it its click and menu.
class ServiceRowView : public QWidget {
public:
    using Clock = std::function<double()>;  // seconds since 2001
    ServiceRowView(const ServiceRowModel& model, std::function<void()> toggle, Clock now, QWidget* parent = nullptr);
    const ServiceRowModel& model() const { return model_; }
    QLabel* subtitle() const { return subtitle_; }
    TimelineGroupToggle* foldToggle() const { return toggle_; }

    std::function<void()> clicked;
    std::function<void(const QPoint& global)> menuRequested;

protected:
    void mouseReleaseEvent(class QMouseEvent* event) override;
    void contextMenuEvent(class QContextMenuEvent* event) override;

private:
    ServiceRowModel model_;
    QLabel* subtitle_ = nullptr;
    TimelineGroupToggle* toggle_ = nullptr;
};

}  // namespace lumora
