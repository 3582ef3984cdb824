#include "store/UndoRegistrar.h"

namespace lumora {

std::vector<UndoRegistrar::Step>& UndoRegistrar::target() {
    return running == Running::undo ? redoSteps : undoSteps;
}

void UndoRegistrar::registerUndo(const QString& actionName, std::function<void()> undo) {
    std::vector<Step>& steps = target();
    // A new edit (neither an undo nor a redo running) ends what could be redone.
    if (running == Running::nothing && !groupOpen) redoSteps.clear();
    if (groupDepth > 0 && groupOpen) {
        steps.back().actions.push_back(std::move(undo));
        if (!actionName.isEmpty()) steps.back().name = actionName;
        return;
    }
    steps.push_back({actionName, {std::move(undo)}});
    if (groupDepth > 0) groupOpen = true;
}

void UndoRegistrar::run(std::vector<Step>& from, Running mode) {
    if (from.empty() || running != Running::nothing) return;
    Step step = std::move(from.back());
    from.pop_back();
    running = mode;
    const size_t registered = target().size();
    try {
        // Everything the step registers while it runs is one step of the other stack, under its name.
        UndoGroup group(*this);
        for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it) (*it)();
        if (groupOpen && target().back().name.isEmpty()) target().back().name = step.name;
    } catch (...) {
        // The refusal came before any change: what the step began to register goes, the step stays.
        std::vector<Step>& other = target();
        other.erase(other.begin() + qsizetype(registered), other.end());
        from.push_back(std::move(step));
        running = Running::nothing;
        throw;
    }
    running = Running::nothing;
}

void UndoRegistrar::undo() { run(undoSteps, Running::undo); }

void UndoRegistrar::redo() { run(redoSteps, Running::redo); }

void UndoRegistrar::clear() {
    undoSteps.clear();
    redoSteps.clear();
}

UndoRegistrar::UndoGroup::UndoGroup(UndoRegistrar& r) : registrar(r) { ++registrar.groupDepth; }

UndoRegistrar::UndoGroup::~UndoGroup() {
    if (--registrar.groupDepth == 0) registrar.groupOpen = false;
}

}  // namespace lumora
