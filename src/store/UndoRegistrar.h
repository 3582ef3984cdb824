#pragma once

#include <functional>
#include <vector>

#include <QString>

namespace lumora {

// The console's undo: an edit registers the closure that puts things back, with the action's name.
// Undo runs that closure, and whatever it registers while running becomes the redo (and a redo's
// registrations become the undo again), so an edit undoes itself by calling the same operation
// with the inverse data. Registrations made inside one UndoGroup undo together.
class UndoRegistrar {
public:
    void registerUndo(const QString& actionName, std::function<void()> undo);

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    QString undoName() const { return canUndo() ? undoSteps.back().name : QString(); }
    QString redoName() const { return canRedo() ? redoSteps.back().name : QString(); }

    // An action that refuses throws before it changes anything: undo and redo pass the refusal
    // on, and the step stays to be tried again.
    void undo();
    void redo();
    void clear();

    // Joins the registrations made while it lives into one step.
    class UndoGroup {
    public:
        explicit UndoGroup(UndoRegistrar& registrar);
        ~UndoGroup();
        UndoGroup(const UndoGroup&) = delete;
        UndoGroup& operator=(const UndoGroup&) = delete;

    private:
        UndoRegistrar& registrar;
    };

private:
    enum class Running { nothing, undo, redo };
    struct Step {
        QString name;
        std::vector<std::function<void()>> actions;  // run last first
    };

    void run(std::vector<Step>& from, Running mode);
    std::vector<Step>& target();

    std::vector<Step> undoSteps;
    std::vector<Step> redoSteps;
    Running running = Running::nothing;
    int groupDepth = 0;
    bool groupOpen = false;  // the current group already has its step on the target stack
};

}  // namespace lumora
