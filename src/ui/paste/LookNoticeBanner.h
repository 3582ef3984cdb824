#pragma once

#include <functional>

#include <QLabel>

#include "model/core/Date.h"

class QTimer;

namespace lumora {

class ShowStore;

// The last copy or paste notice over the stage for four seconds; shows nothing while locked.
// It lets clicks through to the stage.
class LookNoticeBanner : public QLabel {
    Q_OBJECT
public:
    static constexpr double kShownSeconds = 4;
    LookNoticeBanner(ShowStore* store, std::function<Date()> now, QWidget* parent = nullptr);
    // Checks the notice against the clock now; runs every half second while one shows.
    void tick();

signals:
    void shownChanged();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ShowStore* store;
    std::function<Date()> now;
    QTimer* timer;
};

}  // namespace lumora
