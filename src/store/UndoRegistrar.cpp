#include "store/UndoRegistrar.h"

#include <algorithm>
#include <utility>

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
    } else {
        steps.push_back({actionName, {std::move(undo)}, origin});
        if (groupDepth > 0) groupOpen = true;
    }
    if (running == Running::nothing) emit changed();
}

void UndoRegistrar::run(std::vector<Step>& from, Running mode) {
    if (from.empty() || running != Running::nothing) return;
    Step step = std::move(from.back());
    from.pop_back();
    running = mode;
    // What the step registers is made where the step was.
    const QString outer = std::exchange(origin, step.origin);
    const size_t registered = target().size();
    const auto endRun = [&] {
        // What the step began to register goes: the refusal came before any change.
        std::vector<Step>& other = target();
        other.erase(other.begin() + qsizetype(std::min(registered, other.size())), other.end());
        running = Running::nothing;
        origin = outer;
    };
    try {
        // Everything the step registers while it runs is one step of the other stack, under its name.
        UndoGroup group(*this);
        for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it) (*it)();
        if (groupOpen && target().back().name.isEmpty()) target().back().name = step.name;
    } catch (const Waits&) {
        endRun();
        from.push_back(std::move(step));
        throw;
    } catch (...) {
        endRun();
        // The step can no longer apply, so it goes. The redos after a refused redo were made on
        // top of it and go with it.
        if (mode == Running::redo) redoSteps.clear();
        emit changed();
        throw;
    }
    running = Running::nothing;
    origin = outer;
    emit changed();
}

void UndoRegistrar::undo() { run(undoSteps, Running::undo); }

void UndoRegistrar::redo() { run(redoSteps, Running::redo); }

std::optional<QString> UndoRegistrar::tryRun(bool redoing) {
    try {
        if (redoing)
            redo();
        else
            undo();
    } catch (const std::runtime_error& refused) {
        return QString::fromUtf8(refused.what());
    }
    return std::nullopt;
}

std::optional<QString> UndoRegistrar::tryUndo() { return tryRun(false); }

std::optional<QString> UndoRegistrar::tryRedo() { return tryRun(true); }

void UndoRegistrar::clear() {
    if (undoSteps.empty() && redoSteps.empty()) return;
    undoSteps.clear();
    redoSteps.clear();
    emit changed();
}

void UndoRegistrar::dropSteps(const QString& from) {
    const auto madeThere = [&](const Step& s) { return s.origin == from; };
    const size_t dropped = std::erase_if(undoSteps, madeThere) + std::erase_if(redoSteps, madeThere);
    if (dropped > 0) emit changed();
}

UndoRegistrar::UndoGroup::UndoGroup(UndoRegistrar& r) : registrar(r) { ++registrar.groupDepth; }

UndoRegistrar::UndoGroup::~UndoGroup() {
    if (--registrar.groupDepth == 0) registrar.groupOpen = false;
}

UndoRegistrar::Origin::Origin(UndoRegistrar& r, const QString& origin)
    : registrar(r), previous(std::exchange(r.origin, origin)) {}

UndoRegistrar::Origin::~Origin() { registrar.origin = std::move(previous); }

}  // namespace lumora
