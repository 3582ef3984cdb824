#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QObject>
#include <QString>

namespace lumora {

// The console's undo: an edit registers the closure that puts things back, with the action's name.
// Undo runs that closure, and whatever it registers while running becomes the redo (and a redo's
// registrations become the undo again), so an edit undoes itself by calling the same operation
// with the inverse data. Registrations made inside one UndoGroup undo together.
class UndoRegistrar : public QObject {
    Q_OBJECT
public:
    // The mark of a refusal that passes: the step cannot run now but can later (a live change
    // while Blind is open, copies with no room yet), so it stays where it is. Any other refusal
    // means the step can no longer apply, and it goes.
    struct Waits {
        virtual ~Waits() = default;
    };
    // Such a refusal with the operator's sentence.
    struct NotNow : std::runtime_error, Waits {
        using std::runtime_error::runtime_error;
    };

    void registerUndo(const QString& actionName, std::function<void()> undo);

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    QString undoName() const { return canUndo() ? undoSteps.back().name : QString(); }
    QString redoName() const { return canRedo() ? redoSteps.back().name : QString(); }
    // Where the step Undo would run was made (see Origin); empty for most steps.
    QString undoOrigin() const { return canUndo() ? undoSteps.back().origin : QString(); }

    // An action that refuses throws before it changes anything, and undo and redo pass the refusal
    // on. A refused undo step goes; a refused redo step goes with every redo after it, which may
    // build on it. A refusal that Waits leaves the history as it was.
    void undo();
    void redo();
    // The same, with the refusal's sentence returned rather than thrown; none when it ran (or
    // there was nothing to run).
    std::optional<QString> tryUndo();
    std::optional<QString> tryRedo();
    void clear();
    // Forgets every step made under the origin, undo and redo alike; the rest stay in order.
    void dropSteps(const QString& origin);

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

    // Marks the steps registered while it lives as made under `origin` (Blind's look edits, a
    // panel's own removals), so they can be told apart or settled together. The steps their undo
    // and redo register keep the mark.
    class Origin {
    public:
        Origin(UndoRegistrar& registrar, const QString& origin);
        ~Origin();
        Origin(const Origin&) = delete;
        Origin& operator=(const Origin&) = delete;

    private:
        UndoRegistrar& registrar;
        QString previous;
    };

signals:
    // The steps, their names or their order changed.
    void changed();

private:
    enum class Running { nothing, undo, redo };
    struct Step {
        QString name;
        std::vector<std::function<void()>> actions;  // run last first
        QString origin;
    };

    void run(std::vector<Step>& from, Running mode);
    std::optional<QString> tryRun(bool redo);
    std::vector<Step>& target();

    std::vector<Step> undoSteps;
    std::vector<Step> redoSteps;
    Running running = Running::nothing;
    int groupDepth = 0;
    bool groupOpen = false;  // the current group already has its step on the target stack
    QString origin;          // the mark new steps take
};

}  // namespace lumora
