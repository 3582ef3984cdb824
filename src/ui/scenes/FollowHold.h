#pragma once

#include <functional>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "model/core/Date.h"


namespace lumora {

class ShowStore;
class TimelineHoldButton;
class TimelineFooter;
class TimelineNextButton;

// Holds or follows the controller's cues. Following again after the controller moved on to a
// scene whose look was held back asks whether to bring that look up now.
class FollowHoldButton : public QWidget {
public:
    FollowHoldButton(ShowStore* store, bool locked, QWidget* parent = nullptr);
    TimelineHoldButton* button() const { return button_; }
    // The catch-up question while it is open.
    QMessageBox* question() const { return question_; }
    void click();

private:
    void redraw();
    void ask();

    ShowStore* store_;
    bool locked_;
    bool held_ = false;
    TimelineHoldButton* button_ = nullptr;
    // Cleared by Qt when the question closes, also while this button itself is being torn down.
    QPointer<QMessageBox> question_;
};

// Under the own scenes list: the Next button to the next own scene and, once the controller has
// been heard or following is off, the follow/hold button.
class OwnScenesFooter : public QWidget {
public:
    using Clock = std::function<Date()>;
    OwnScenesFooter(ShowStore* store, Clock now, QWidget* parent = nullptr);
    void rebuild(bool locked);
    TimelineNextButton* nextButton() const { return next_; }
    FollowHoldButton* followHold() const { return followHold_; }

private:
    ShowStore* store_;
    Clock now_;
    TimelineFooter* footer_ = nullptr;
    TimelineNextButton* next_ = nullptr;
    FollowHoldButton* followHold_ = nullptr;
    struct Built;
    std::shared_ptr<Built> built_;
};

}  // namespace lumora
