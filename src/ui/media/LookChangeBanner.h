#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "model/core/Date.h"
#include "store/StoreRecords.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace lumora {

class ShowStore;

// One look change offered back: take it live, put it back, or close the banner.
class LookChangeRow : public QWidget {
    Q_OBJECT
public:
    LookChangeRow(ShowStore& store, const LookChange& change, bool canGoLive, bool canUndo, QWidget* parent);
    const LookChange& change() const { return change_; }
    QPushButton* liveButton() const { return live_; }
    QPushButton* undoButton() const { return undo_; }
    QPushButton* closeButton() const { return close_; }
    QString message() const;
    void setActionsEnabled(bool on);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ShowStore& store;
    LookChange change_;
    QLabel* message_ = nullptr;
    QPushButton* live_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The store's latest look change, then its latest paste, each as a banner while it can still be
// taken live or put back and its time lasts; nothing while the console is locked.
class LookChangeBanner : public QWidget {
    Q_OBJECT
public:
    LookChangeBanner(ShowStore* store, std::function<Date()> now, QWidget* parent = nullptr);
    const std::vector<LookChangeRow*>& rows() const { return rows_; }
    // Checks the banners against the store and the clock; runs on each tick of their schedule.
    void tick();

signals:
    void shownChanged();

private:
    struct Shown {
        QUuid id;
        bool live = false;
        bool undo = false;
        bool operator==(const Shown&) const = default;
    };

    ShowStore* store;
    std::function<Date()> now;
    QTimer* timer;
    QVBoxLayout* column;
    std::vector<LookChangeRow*> rows_;
    std::vector<Shown> shown;
};

}  // namespace lumora
