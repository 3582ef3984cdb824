/*
 * Moves a key change through its stages: an action becomes the target, the pressed key is tested
 * against the store, and a key that would take from other actions or carries warnings waits as
 * pending until it is confirmed. Target, pending key and note are separate state, and each setter
 * signals only when its value differs. A refused key leaves the target in place, so another can be
 * pressed at once. The store holds and writes the keys; this code turns its answers into state and
 * sentences.
 */
#include "keys/KeyEditing.h"

namespace lumora {

KeyEditing::KeyEditing(KeyShortcutStore* store, QObject* parent) : QObject(parent), store_(store) {}

void KeyEditing::setTarget(const std::optional<Target>& target) {
    if (target_ == target) return;
    target_ = target;
    emit targetChanged();
}

void KeyEditing::setPending(const std::optional<Pending>& pending) {
    if (pending_ == pending) return;
    pending_ = pending;
    emit pendingChanged();
}

void KeyEditing::setNote(const std::optional<Note>& note) {
    if (note_ == note) return;
    note_ = note;
    emit noteChanged();
}

void KeyEditing::begin(const QString& action, const std::optional<KeyCombo>& replacing) {
    // The old question and note go first, so a listener on targetChanged already finds them
    // cleared.
    setPending(std::nullopt);
    setNote(std::nullopt);
    setTarget(Target{action, replacing});
}

void KeyEditing::cancel() {
    setTarget(std::nullopt);
    setPending(std::nullopt);
}

KeyEditing::Outcome KeyEditing::capture(const KeyCombo& combo) {
    if (!target_) return Outcome::notRecording;
    if (combo == KeyCombo("escape")) {
        cancel();
        return Outcome::cancelled;
    }
    // A copy, because target_ is cleared below while its action and replaced key are still needed.
    const Target target = *target_;
    const KeyProposal proposal = store_->propose(combo, target.action);
    if (proposal.refusal) {
        setNote(Note{target.action, *proposal.refusal, true});
        return Outcome::refused;
    }
    setTarget(std::nullopt);
    setNote(std::nullopt);
    if (proposal.already) {
        // Pressing the very key being replaced leaves it as it was and needs no sentence; another
        // key the action already has, or any such key while adding, gets one.
        if (target.replacing != combo)
            setNote(Note{target.action, combo.description() + " is already one of its keys.", false});
        return Outcome::unchanged;
    }
    if (proposal.takesFrom.isEmpty() && proposal.warnings.isEmpty()) {
        store_->setKey(combo, target.action, target.replacing);
        return Outcome::set;
    }
    setPending(Pending{target, combo, proposal});
    return Outcome::needsYes;
}

void KeyEditing::confirm() {
    if (!pending_) return;
    const Pending pending = *pending_;
    setPending(std::nullopt);
    // setKey works out the losers afresh, so the note names the actions that lose the key now, not
    // those listed when the question was put.
    const QStringList lost = store_->setKey(pending.combo, pending.target.action, pending.target.replacing);
    if (lost.isEmpty()) return;
    setNote(Note{pending.target.action,
                 pending.combo.description() + " moved here from " + actionNames(lost) + ".", false});
}

void KeyEditing::remove(const KeyCombo& combo, const QString& action) {
    setTarget(std::nullopt);
    setPending(std::nullopt);
    setNote(std::nullopt);
    store_->removeKey(combo, action);
}

void KeyEditing::reset(const QString& action) {
    setTarget(std::nullopt);
    setPending(std::nullopt);
    const QStringList gaveBack = store_->resetKeys(action);
    if (gaveBack.isEmpty())
        setNote(std::nullopt);
    else
        setNote(Note{action, "Its keys are back from " + actionNames(gaveBack) + ".", false});
}

void KeyEditing::resetAll() {
    setTarget(std::nullopt);
    setPending(std::nullopt);
    store_->resetAll();
    setNote(Note{std::nullopt, QStringLiteral("Every key is back to its default."), false});
}

QString KeyEditing::question(const Pending& pending) const {
    QStringList sentences;
    const QStringList& from = pending.proposal.takesFrom;
    // One loser gives "has", two or more "have"; with none, the question is the warnings alone.
    if (!from.isEmpty())
        sentences << actionNames(from) + (from.size() == 1 ? " has " : " have ") + pending.combo.description() + ".";
    sentences << pending.proposal.warnings;
    return sentences.join(u' ');
}

QString KeyEditing::actionNames(const QStringList& ids) const {
    QStringList names;
    for (const QString& id : ids)
        if (const ShortcutAction* a = store_->catalog().action(id)) names << a->label + " (" + a->group + ")";
    // Ids the catalogue lacks were skipped above. Names A, B and C give "A, B and C", a single
    // name stands alone.
    if (names.isEmpty()) return {};
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + " and " + last;
}

}  // namespace lumora
