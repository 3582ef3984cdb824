#pragma once

#include <functional>
#include <memory>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace lumora {

// The question before a relaunch into an update while DMX is being sent. Return presses nothing;
// Escape is "Later".
struct UpdateQuestion {
    std::unique_ptr<QMessageBox> box;
    QAbstractButton* installNow = nullptr;
    QAbstractButton* later = nullptr;
};
UpdateQuestion makeUpdateQuestion(QWidget* parent = nullptr);

// Runs the question modally and calls `install` when the answer is "Install Now".
void askToInstallUpdate(const std::function<void()>& install);

}  // namespace lumora
