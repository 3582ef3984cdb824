#pragma once

#include <functional>
#include <memory>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "model/core/Date.h"
#include "ui/scenes/model/CopiesTexts.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace lumora {

class ShowStore;
class UndoRegistrar;

// The bar about own scenes copied into presets on the first mirror: once a service went well it
// offers to clear them (asking first) or keep them; after a clear it offers to undo it. Redrawn
// every minute from the clock, so the offer comes up on its own.
class CopiesBar : public QWidget {
public:
    using Clock = std::function<Date()>;
    CopiesBar(ShowStore* store, Clock now, QWidget* parent = nullptr);
    void rebuild();
    void setUndo(std::shared_ptr<UndoRegistrar> undo) { undo_ = std::move(undo); }
    const CopiesBarTexts& texts() const { return texts_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* keepButton() const { return keep_; }
    QPushButton* undoButton() const { return undoButton_; }
    QPushButton* doneButton() const { return done_; }
    QMessageBox* question() const { return question_; }
    // The confirmed clear: what the question's "Clear" runs.
    void clearNow();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void askToClear();

    ShowStore* store_;
    Clock now_;
    std::shared_ptr<UndoRegistrar> undo_;
    CopiesBarTexts texts_;
    bool built_ = false;
    QWidget* frame_;
    QVBoxLayout* column_;
    QPushButton* clear_ = nullptr;
    QPushButton* keep_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* done_ = nullptr;
    // Cleared by Qt when the question closes, also while this view itself is being torn down.
    QPointer<QMessageBox> question_;
    QTimer* tick_;
};

}  // namespace lumora
