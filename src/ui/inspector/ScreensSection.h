#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "model/screens/Backdrop.h"

class QLabel;

namespace lumora {

class BackdropSwatch;
class ElidedLabel;
class InspectorContext;
class ShowStore;
class VistrelLink;

// One screen of the Screens card: its swatch, name and what it shows; a click picks it and a
// media drag dropped on it becomes its backdrop.
class BackdropTargetRow : public QWidget {
    Q_OBJECT
public:
    BackdropTargetRow(ShowStore& store, BackdropTarget target, const QString& name, bool indent, bool picked,
                      std::function<void(const BackdropTarget&)> pick, QWidget* parent = nullptr);

    const BackdropTarget& target() const { return target_; }
    QString summary() const;
    bool isTargeted() const { return targeted; }
    // A drop's text: a show item's hash puts it on the screen and picks the line. Other text is
    // taken and changes nothing.
    void dropText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ShowStore& store;
    BackdropTarget target_;
    bool picked;
    std::function<void(const BackdropTarget&)> pick;
    ElidedLabel* summaryLabel = nullptr;
    bool targeted = false;
};

// The target the card shows: the picked screen while it still takes a backdrop, else the
// first canvas; none without canvases that take one.
std::optional<BackdropTarget> shownScreen(const ShowStore& store, const std::optional<BackdropTarget>& initial);

// The inspector's Screens card; null when no canvas takes a backdrop.
QWidget* screensSection(InspectorContext& context, VistrelLink* link, QWidget* parent);

}  // namespace lumora
