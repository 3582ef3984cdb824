/*
 * Keeps the user's keys as entries laid over the catalogue's defaults and answers lookups from
 * tables derived from both. Loading fills file_, rebuilding derives each action's effective keys
 * and one table per scope, and a change edits a copy of file_ and hands it to commit, which
 * rebuilds, saves and signals. Entries and fields the catalogue doesn't know are held beside
 * file_, so that a save can write them back. Lookups never read file_, so a change to it takes
 * effect only through a rebuild.
 */
#include "keys/KeyShortcutStore.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>

#include "model/show/SettingsStore.h"

namespace lumora {
namespace {

// The first of equal keys keeps its place, so the order the user sees is unchanged.
std::vector<KeyCombo> withoutRepeats(const std::vector<KeyCombo>& combos) {
    std::vector<KeyCombo> unique;
    for (const KeyCombo& c : combos)
        if (std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);
    return unique;
}

bool holds(const std::vector<KeyCombo>& combos, const KeyCombo& combo) {
    return std::find(combos.begin(), combos.end(), combo) != combos.end();
}

std::vector<KeyCombo> without(std::vector<KeyCombo> combos, const std::vector<KeyCombo>& gone) {
    std::erase_if(combos, [&](const KeyCombo& c) { return holds(gone, c); });
    return combos;
}

}  // namespace

KeyShortcutStore::KeyShortcutStore(ShortcutCatalog catalog, SettingsStore* storage_, QString storageKey,
                                   QObject* parent)
    : QObject(parent), catalog_(std::move(catalog)), storage(storage_), storageKey_(std::move(storageKey)) {
    // Loading comes first, as rebuild() reads what it puts into file_.
    load();
    rebuild();
}

void KeyShortcutStore::setRecordingWindow(QObject* window) {
    if (recordingWindow_ == window) return;
    recordingWindow_ = window;
    emit recordingWindowChanged();
}

void KeyShortcutStore::load() {
    if (!storage) return;
    const QVariant stored = storage->value(storageKey_);
    if (!stored.isValid()) return;
    const QByteArray data = stored.toByteArray();
    // Nothing this console writes is that large; reading it would hold up every start and every
    // change would write it all again. It goes at the first change, as bytes that don't decode do.
    if (data.size() > kMaxStoredKeysBytes) {
        qCWarning(lcSettings) << "the stored keyboard shortcuts are too large to read; every key is the default";
        return;
    }
    // Bytes that don't decode leave every default in place; they stay stored until the first change.
    file_ = KeyShortcutsFile::fromJson(data).value_or(KeyShortcutsFile{});
    // Besides file_, the raw JSON is gone through for fields other than kind and keys and for ids
    // the catalogue lacks. These keep their JSON values, whatever their type.
    const QJsonDocument document = QJsonDocument::fromJson(data);
    const QJsonObject object = document.isObject() ? document.object() : QJsonObject{};
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != u"kind" && it.key() != u"keys") newerFields_.insert(it.key(), it.value());
    if (const QJsonValue keys = object.value("keys"); keys.isObject()) {
        const QJsonObject entries = keys.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (!catalog_.action(it.key())) newerEntries_.insert(it.key(), it.value());
    }
    // Recorded here so that the next commit signals only if the number really moves.
    unknownCount_ = int(newerEntries_.size());
}

// Works in passes: first the actions with an entry in the file, then the defaults of the rest,
// less any key that an overlapping action owns through its entry. If G is a default of A and only
// B has an entry, with G in it, A loses G without an entry of its own.
void KeyShortcutStore::rebuild() {
    QHash<QString, std::vector<KeyCombo>> own;
    for (const ShortcutAction& a : catalog_.actions()) {
        const auto entry = file_.keys.find(a.id);
        if (entry == file_.keys.end() || own.contains(a.id)) continue;
        std::vector<KeyCombo> combos;
        for (const QString& text : entry->second) {
            const auto combo = KeyCombo::fromFileString(text);
            // Keys that don't parse or that the catalogue refuses are left out of use here, but
            // file_ still has them.
            if (combo && !catalog_.check(*combo, a.scope) && !holds(combos, *combo)) combos.push_back(*combo);
        }
        // Inserted even when empty: an entry without usable keys means no keys, not the defaults.
        own.insert(a.id, combos);
    }
    QHash<QString, std::vector<KeyCombo>> effective = own;
    for (const ShortcutAction& a : catalog_.actions()) {
        if (effective.contains(a.id)) continue;
        std::vector<KeyCombo> combos;
        for (const KeyCombo& k : a.defaults) {
            bool taken = false;
            for (const ShortcutAction& other : catalog_.actions())
                if (other.id != a.id && own.contains(other.id) && scopesOfActionsOverlap(a, other) &&
                    holds(own.value(other.id), k))
                    taken = true;
            if (!taken) combos.push_back(k);
        }
        effective.insert(a.id, combos);
    }
    table.clear();
    // If two actions of one scope hold the same key, the first in catalogue order answers for it.
    for (const ShortcutAction& a : catalog_.actions()) {
        QHash<KeyCombo, QString>& scopeTable = table[a.scope];
        for (const KeyCombo& k : effective.value(a.id))
            if (!scopeTable.contains(k)) scopeTable.insert(k, a.id);
    }
    // The table is already new at this point, so a listener that looks up a key gets the new
    // answer. Without a difference nothing is signalled.
    if (effective != effective_) {
        effective_ = std::move(effective);
        emit effectiveChanged();
    }
}

// The catalogue's actions come from file and the unknown ids from kept, so a caller must pass
// both. importPlan() uses this to measure a plan before anything is changed.
std::optional<QByteArray> KeyShortcutStore::storedValue(const KeyShortcutsFile& file, const QJsonObject& kept) const {
    QJsonObject known;
    for (const auto& [id, strings] : file.keys)
        if (catalog_.action(id)) known.insert(id, QJsonArray::fromStringList(strings));
    // With no entries and no unknown fields there is no value at all, and save() then removes the
    // setting instead of writing an empty one.
    if (known.isEmpty() && kept.isEmpty() && newerFields_.isEmpty()) return std::nullopt;
    QJsonObject object = newerFields_;
    // Written after the unknown fields are copied in, so kind and keys are this store's own.
    object.insert("kind", catalog_.kind());
    QJsonObject keys = kept;
    for (auto it = known.begin(); it != known.end(); ++it) keys.insert(it.key(), it.value());
    object.insert("keys", keys);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

void KeyShortcutStore::save() {
    // Without a storage the keys last only as long as this object.
    if (!storage) return;
    if (const auto value = storedValue(file_, newerEntries_))
        storage->setValue(storageKey_, QString::fromUtf8(*value));
    else
        storage->remove(storageKey_);
}

void KeyShortcutStore::commit(const KeyShortcutsFile& file, bool force) {
    // Forcing is for callers that changed newerEntries_ alone: the file would compare equal and
    // the change would be neither counted nor saved.
    if (!force && file == file_) return;
    const bool fileDiffers = file != file_;
    file_ = file;
    const int unknown = int(newerEntries_.size());
    const bool unknownDiffers = unknown != unknownCount_;
    unknownCount_ = unknown;
    // effectiveChanged is emitted inside rebuild(), before the save; the two signals below follow
    // it. By then file_ and unknownCount_ are already new, so listeners see one consistent state.
    rebuild();
    save();
    if (fileDiffers) emit fileChanged();
    if (unknownDiffers) emit unknownCountChanged();
}

void KeyShortcutStore::writeKeys(const std::vector<KeyCombo>& combos, const QString& action,
                                 KeyShortcutsFile& into) const {
    // An id the catalogue lacks leaves the file untouched.
    const ShortcutAction* a = catalog_.action(action);
    if (!a) return;
    // Strings that can't be read as a usable key are collected from the old entry and put behind
    // the new keys, so that editing an action doesn't lose them.
    QStringList kept;
    if (const auto entry = into.keys.find(action); entry != into.keys.end())
        for (const QString& text : entry->second) {
            const auto combo = KeyCombo::fromFileString(text);
            if (!combo || !combo->isUsable()) kept << text;
        }
    // An entry equal to the defaults is dropped, so the action counts as unchanged again. One with
    // a kept string stays, as the defaults plus that string.
    if (combos == a->defaults && kept.isEmpty()) {
        into.keys.erase(action);
        return;
    }
    QStringList strings;
    for (const KeyCombo& c : combos) strings << c.fileString();
    into.keys[action] = strings + kept;
}

const std::vector<KeyCombo>& KeyShortcutStore::effectiveKeys(const QString& action) const {
    // Gives an unknown id something to refer to. The reference returned otherwise points into
    // effective_, so it must not be held across a commit.
    static const std::vector<KeyCombo> none;
    const auto it = effective_.constFind(action);
    return it == effective_.cend() ? none : *it;
}

bool KeyShortcutStore::scopesOfActionsOverlap(const ShortcutAction& a, const ShortcutAction& b) const {
    return catalog_.scopesOverlap(a.scope, b.scope);
}

std::vector<KeyCombo> KeyShortcutStore::keys(const QString& action) const { return effectiveKeys(action); }

std::optional<QString> KeyShortcutStore::action(const KeyCombo& combo, const QStringList& scopes) const {
    // The exact combination is tried in all the scopes, in the order given, before any looser
    // match.
    for (const QString& s : scopes)
        if (const auto found = table.value(s).constFind(combo); found != table.value(s).cend()) return *found;
    if (combo.modifiers.isEmpty()) return std::nullopt;
    const bool letter = combo.isPlainLetter();
    // The looser match drops modifiers where the catalogue allows it: Shift+G can find plain G,
    // and Alt+Shift with a key that is no letter can find that key alone. A combination with Ctrl
    // or Super never gets this far, nor does a letter with Alt.
    const bool letterWithShift =
        letter && combo.modifiers == KeyModifiers::shift() && catalog_.plainLettersTakeShift;
    const bool otherWithShiftOrAlt = !letter &&
                                     combo.modifiers.isSubset(KeyModifiers::shift() | KeyModifiers::option()) &&
                                     catalog_.plainKeysTakeShiftAndOption;
    if (!letterWithShift && !otherWithShiftOrAlt) return std::nullopt;
    const KeyCombo plain(combo.key);
    for (const QString& s : scopes) {
        // Keys of everywhere scopes must match exactly, so they are passed over here.
        if (const ShortcutScope* scope = catalog_.scope(s); scope && scope->everywhere) continue;
        const QHash<KeyCombo, QString> scopeTable = table.value(s);
        if (const auto found = scopeTable.constFind(plain); found != scopeTable.cend()) return *found;
    }
    return std::nullopt;
}

std::optional<QString> KeyShortcutStore::everywhereAction(const KeyCombo& combo, bool typing) const {
    // In a text field, a combination that types text belongs to the field.
    if (typing && combo.typesText()) return std::nullopt;
    QStringList everywhere;
    for (const ShortcutScope& s : catalog_.scopes())
        if (s.everywhere) everywhere << s.id;
    const auto found = action(combo, everywhere);
    // Only the action's menu key is held back, for the menu to handle. If the action has a second
    // key, that one is still found here.
    if (!found || menuKey(*found) == combo) return std::nullopt;
    return found;
}

std::optional<KeyCombo> KeyShortcutStore::menuKey(const QString& action) const {
    const ShortcutAction* a = catalog_.action(action);
    if (!a) return std::nullopt;
    const ShortcutScope* scope = catalog_.scope(a->scope);
    if (!scope || !scope->everywhere) return std::nullopt;
    // The first effective key that can stand in a menu wins; the catalogue decides whether
    // function keys may.
    for (const KeyCombo& k : effectiveKeys(action))
        if (KeyCombo::keyEquivalent(k.key, catalog_.functionKeysInMenus)) return k;
    return std::nullopt;
}

std::optional<QString> KeyShortcutStore::keyLabel(const QString& action) const {
    // The menu's key goes first, so a label agrees with the menu; otherwise the action's first key
    // is shown.
    if (const auto menu = menuKey(action)) return menu->description();
    const auto& combos = effectiveKeys(action);
    if (combos.empty()) return std::nullopt;
    return combos.front().description();
}

std::optional<QString> KeyShortcutStore::keysText(const QString& action) const {
    const auto& combos = effectiveKeys(action);
    if (combos.empty()) return std::nullopt;
    return KeyCombo::listText(combos);
}

QString KeyShortcutStore::titleWithKeys(const QString& title, const QString& action) const {
    const auto text = keysText(action);
    return text ? title + " (" + *text + ")" : title;
}

bool KeyShortcutStore::hasOwnKeys(const QString& action) const {
    // Any entry counts, an empty list included, as long as the catalogue has the action.
    return file_.keys.contains(action) && catalog_.action(action);
}

int KeyShortcutStore::ownKeysCount() const {
    int count = 0;
    // Going through the catalogue leaves out entries kept for unknown ids.
    for (const ShortcutAction& a : catalog_.actions())
        if (file_.keys.contains(a.id)) ++count;
    return count;
}

// Changes nothing, and answers in a fixed order: a refusal or a key the action already has ends
// it, leaving the later fields empty. Takers and warnings are filled in only for a key that would
// really be new.
KeyProposal KeyShortcutStore::propose(const KeyCombo& combo, const QString& action) const {
    KeyProposal proposal;
    const ShortcutAction* a = catalog_.action(action);
    if (!a) {
        proposal.refusal = QStringLiteral("There’s no such action.");
        return proposal;
    }
    if (const auto refusal = catalog_.check(combo, a->scope)) {
        proposal.refusal = refusal;
        return proposal;
    }
    if (holds(effectiveKeys(action), combo)) {
        proposal.already = true;
        return proposal;
    }
    // An action with the same key in a scope that doesn't overlap keeps it; an id standing twice
    // in the catalogue is listed once.
    for (const ShortcutAction& other : catalog_.actions())
        if (other.id != action && scopesOfActionsOverlap(*a, other) && holds(effectiveKeys(other.id), combo) &&
            !proposal.takesFrom.contains(other.id))
            proposal.takesFrom << other.id;
    proposal.warnings = catalog_.warnings(combo, a->scope);
    return proposal;
}

QStringList KeyShortcutStore::setKey(const KeyCombo& combo, const QString& action,
                                     const std::optional<KeyCombo>& replacing) {
    const KeyProposal proposal = propose(combo, action);
    if (proposal.refusal) return {};
    // The losers and the winner are written into one copy, so listeners never see the key with
    // both or with neither, and there is one save.
    KeyShortcutsFile copy = file_;
    for (const QString& other : proposal.takesFrom)
        writeKeys(without(effectiveKeys(other), {combo}), other, copy);
    std::vector<KeyCombo> combos = effectiveKeys(action);
    // With keys A, B, replacing A by C gives C, B in the same place. Replacing A by B gives B, B,
    // which the removal of repeats below cuts to B. A replaced key that is no longer there makes
    // the new one go to the end.
    const auto place = replacing ? std::find(combos.begin(), combos.end(), *replacing) : combos.end();
    if (place != combos.end())
        *place = combo;
    else if (!holds(combos, combo))
        combos.push_back(combo);
    writeKeys(withoutRepeats(combos), action, copy);
    commit(copy, false);
    return proposal.takesFrom;
}

void KeyShortcutStore::removeKey(const KeyCombo& combo, const QString& action) {
    KeyShortcutsFile copy = file_;
    // Starts from the effective keys, so defaults that remain become an entry of their own.
    // Removing the last key of an action that has defaults stores an empty list, and the defaults
    // don't come back.
    writeKeys(without(effectiveKeys(action), {combo}), action, copy);
    commit(copy, false);
}

QStringList KeyShortcutStore::resetKeys(const QString& action) {
    const ShortcutAction* a = catalog_.action(action);
    if (!a) return {};
    KeyShortcutsFile copy = file_;
    // Drops the whole entry, including strings that writeKeys() would have kept.
    copy.keys.erase(action);
    QStringList lost;
    for (const ShortcutAction& other : catalog_.actions()) {
        if (other.id == action || !scopesOfActionsOverlap(*a, other)) continue;
        const auto& combos = effectiveKeys(other.id);
        if (std::none_of(a->defaults.begin(), a->defaults.end(), [&](const KeyCombo& k) { return holds(combos, k); }))
            continue;
        // If another action's entry still held one of these defaults, rebuild() would withhold it
        // from the action being reset. With G a default of A and given to B, resetting A takes G
        // out of B's keys and returns B.
        writeKeys(without(combos, a->defaults), other.id, copy);
        if (!lost.contains(other.id)) lost << other.id;
    }
    commit(copy, false);
    return lost;
}

void KeyShortcutStore::resetAll() {
    // Cleared before the commit, which must be forced: when only unknown entries were left, the
    // fresh file may equal the old one. newerFields_ isn't touched and is still saved.
    newerEntries_ = {};
    KeyShortcutsFile fresh;
    fresh.kind = file_.kind;
    commit(fresh, true);
}

}  // namespace lumora
