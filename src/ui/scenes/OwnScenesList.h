#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QScrollArea>

#include "ui/scenes/model/OwnSceneRows.h"

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace lumora {

class OwnSceneRowView;
class ShowStore;

// The scrolling list of the show's own scenes on the run-of-show rail: a click recalls, a
// secondary click opens the scene menu, a drag reorders, and the live row is kept in view.
// Rebuilding keeps the scroll position and redraws only when a row changed.
class OwnScenesList : public QScrollArea {
public:
    struct Hooks {
        std::function<void(const QUuid& scene)> recall;
        std::function<void(const QUuid& scene, const QPoint& global)> menu;
        std::function<void(const QString& id)> toggleFold;
    };

    OwnScenesList(ShowStore* store, Hooks hooks, QWidget* parent = nullptr);
    ~OwnScenesList() override;

    // Builds the rows again from the store; nothing is redrawn when nothing changed.
    void rebuild(const std::set<QString>& folded, bool locked);
    OwnSceneRows& rows() { return *rows_; }
    const std::vector<OwnSceneRowModel>& models() const { return models_; }
    std::vector<OwnSceneRowView*> rowViews() const { return views_; }
    QLabel* emptyText() const { return empty_; }
    // Where a drop at a point of the list's content lands among the visible rows (0…rows).
    int dropIndexAt(int contentY) const;
    // A drag of the visible rows at the sources ending before the row at the destination.
    void moveRows(const std::set<int>& sources, int destination);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitContent();
    void scrollToLive(bool animated);
    int rowIndexOf(const QObject* w) const;

    ShowStore* store_;
    Hooks hooks_;
    std::unique_ptr<OwnSceneRows> rows_;
    std::vector<OwnSceneRowModel> models_;
    std::vector<OwnSceneRowView*> views_;
    QWidget* content_;
    QVBoxLayout* column_;
    QLabel* empty_;
    QWidget* dropLine_;
    QVariantAnimation* scroll_;
    bool locked_ = false;
    bool builtOnce_ = false;
    std::optional<QString> seenLive_;
    // The press that may become a drag.
    std::optional<int> pressedRow_;
    QPoint pressedAt_;
    bool dragging_ = false;
};

}  // namespace lumora
