#pragma once

#include <QWidget>

#include "model/scenes/ShowTimeline.h"
#include "ui/timeline/TimelineTexts.h"

namespace lumora {

// The small amber dot of a row or bar whose look changed since it was brought up.
class ChangedDot : public QWidget {
public:
    ChangedDot(const QString& tip, QWidget* parent, int size = 6);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A row's place in the run of show, as the timeline rail draws it.
Timeline::Phase railPhase(ShowTimeline::Phase phase);

}  // namespace lumora
