#pragma once

#include <QWidget>

#include "ui/scenes/model/ControllerTexts.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumora {

class ShowStore;

// The card under the scenes: whether the console follows the controller, its last cue and what
// became of it, how many of today's scenes have a look of their own, and the two ways to put a
// cue right from here.
class OrvaneCard : public QWidget {
public:
    explicit OrvaneCard(ShowStore* store, QWidget* parent = nullptr);
    void rebuild(bool locked);
    const ControllerTexts::Card& texts() const { return texts_; }
    QLabel* answer() const { return answer_; }
    QLabel* summary() const { return summary_; }
    QPushButton* bringUpButton() const { return bringUp_; }
    QPushButton* saveButton() const { return save_; }

private:
    ShowStore* store_;
    ControllerTexts::Card texts_;
    bool locked_ = false;
    bool built_ = false;
    QVBoxLayout* column_;
    QLabel* answer_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* bringUp_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace lumora
