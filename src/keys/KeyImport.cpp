/*
 * Brings a keys file into the store in two steps and words the result for the user. A plan is
 * first built from the bytes without changing the store; the checks run in a fixed order, and the
 * first that fails throws, with the offending entries listed where the check is about entries.
 * Applying the plan then commits it and reports from the state that results. Reading the file from
 * disk is a separate step that throws the same error type.
 */
#include "keys/KeyImport.h"

#include <algorithm>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "keys/KeyShortcutStore.h"

namespace lumora {

// With changed 2 and unknown 1 this reads "2 actions have keys of their own. 1 is for actions this
// version doesn’t have; kept for a newer one."
QString KeyImportReport::text() const {
    QString sentence;
    if (changed == 0)
        sentence = QStringLiteral("Every key is the default.");
    else if (changed == 1)
        sentence = QStringLiteral("1 action has keys of its own.");
    else
        sentence = QString::number(changed) + QStringLiteral(" actions have keys of their own.");
    if (!moves.isEmpty()) sentence += " Moved: " + moves.join(QStringLiteral("; ")) + ".";
    if (unknown > 0)
        sentence += " " + QString::number(unknown) + (unknown == 1 ? " is" : " are") +
                    QStringLiteral(" for actions this version doesn’t have; kept for a newer one.");
    return sentence;
}

// The base class is initialised before the members, so the sentence is built while items_ is still
// whole; only then is it moved.
KeyImportError::KeyImportError(Kind kind_, QStringList items_)
    : std::runtime_error(sentence(kind_, items_).toStdString()), kind(kind_), items(std::move(items_)) {}

QString KeyImportError::message() const { return sentence(kind, items); }

QString KeyImportError::sentence(Kind kind, const QStringList& items) {
    switch (kind) {
    case Kind::otherApp:
        // value(0) gives an empty string when the list is empty, where at(0) would assert.
        return "That file is another app’s keyboard shortcuts (" + items.value(0) + ").";
    case Kind::notKeys:
        return "In that file, these aren’t lists of keys: " + items.join(QStringLiteral(", ")) + ".";
    case Kind::refused:
    {
        // Each refusal ends in its own full stop; a second one would read as a typo.
        QString text = "That file has keys that can’t be used: " + items.join(QStringLiteral("; "));
        return text.endsWith(u'.') ? text : text + u'.';
    }
    case Kind::clashes:
        return "That file gives one key to two actions that can be up at once: " + items.join(QStringLiteral("; ")) +
               ".";
    case Kind::unreadable:
        return QStringLiteral("That file isn’t a set of keyboard shortcuts.");
    case Kind::noKind:
        return QStringLiteral("That file doesn’t say which app’s keyboard shortcuts it holds.");
    case Kind::tooLarge:
        return QStringLiteral("That file is too large to be a set of keyboard shortcuts.");
    case Kind::cantRead:
        return QStringLiteral("Lumora couldn’t read that file.");
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return {};
}

namespace {

QString shownAction(const ShortcutAction& a) { return a.label + " (" + a.group + ")"; }

bool isListOfStrings(const QJsonValue& value) {
    if (!value.isArray()) return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isString(); });
}

// The first of equal keys keeps its place, since the order is compared with the defaults later.
// Text that doesn't parse is left out.
std::vector<KeyCombo> parsedWithoutRepeats(const QJsonArray& array) {
    std::vector<KeyCombo> combos;
    for (const QJsonValue& v : array)
        if (const auto c = KeyCombo::fromFileString(v.toString());
            c && std::find(combos.begin(), combos.end(), *c) == combos.end())
            combos.push_back(*c);
    return combos;
}

}  // namespace

std::optional<QByteArray> KeyShortcutStore::exportData() const {
    KeyShortcutsFile out = file_;
    // The catalogue's kind replaces whatever file_ carries, because importPlan turns away a file
    // whose kind is another.
    out.kind = catalog_.kind();
    return out.encoded();
}

KeyImportPlan KeyShortcutStore::importPlan(const QByteArray& data) const {
    using Kind = KeyImportError::Kind;
    if (data.size() > kMaxKeysFileBytes) throw KeyImportError(Kind::tooLarge);
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // Bytes that aren't JSON give a null document, which is no object, so they end here too.
    if (!document.isObject() || !document.object().value("keys").isObject()) throw KeyImportError(Kind::unreadable);
    const QJsonObject object = document.object();
    const QJsonValue kind = object.value("kind");
    if (!kind.isString()) throw KeyImportError(Kind::noKind);
    if (kind.toString() != catalog_.kind()) throw KeyImportError(Kind::otherApp, {kind.toString()});
    const QJsonObject entries = object.value("keys").toObject();

    QStringList notKeys;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        bool fine = isListOfStrings(it.value());
        // Only known actions have their keys parsed. For an id the catalogue lacks, a list of
        // strings is enough, since it is carried along as text.
        if (fine && catalog_.action(it.key()))
            for (const QJsonValue& v : it.value().toArray()) {
                const auto combo = KeyCombo::fromFileString(v.toString());
                if (!combo || !combo->isUsable()) fine = false;
            }
        if (!fine) notKeys << it.key();
    }
    if (!notKeys.isEmpty()) {
        notKeys.sort();
        throw KeyImportError(Kind::notKeys, notKeys);
    }

    // The listed catalogue actions with their new keys, in catalogue order.
    std::vector<std::pair<const ShortcutAction*, std::vector<KeyCombo>>> listed;
    // The address test takes an id that stands twice in the catalogue only once, at the entry a
    // lookup by id returns.
    for (const ShortcutAction& a : catalog_.actions())
        if (entries.contains(a.id) && catalog_.action(a.id) == &a)
            listed.emplace_back(&a, parsedWithoutRepeats(entries.value(a.id).toArray()));

    QStringList refused;
    for (const auto& [a, combos] : listed)
        for (const KeyCombo& c : combos)
            if (const auto why = catalog_.check(c, a->scope))
                refused << c.description() + " for " + a->label + ": " + *why;
    if (!refused.isEmpty()) throw KeyImportError(Kind::refused, refused);

    QStringList clashes;
    // Starting j after i compares each pair once: three listed actions give 0-1, 0-2 and 1-2.
    for (size_t i = 0; i < listed.size(); ++i)
        for (size_t j = i + 1; j < listed.size(); ++j) {
            const auto& [a, aKeys] = listed[i];
            const auto& [b, bKeys] = listed[j];
            // One key may serve two actions whose scopes don't overlap.
            if (!catalog_.scopesOverlap(a->scope, b->scope)) continue;
            for (const KeyCombo& c : aKeys)
                if (std::find(bKeys.begin(), bKeys.end(), c) != bKeys.end())
                    clashes << c.description() + ": " + shownAction(*a) + " and " + shownAction(*b);
        }
    if (!clashes.isEmpty()) throw KeyImportError(Kind::clashes, clashes);

    KeyImportPlan plan;
    // Actions the file doesn't list go back to their defaults, less the keys a listed action
    // takes. This loop only words those moves; rebuild() withholds the keys. Each default is
    // reported once, with the first listed action that has it.
    for (const ShortcutAction& a : catalog_.actions()) {
        if (entries.contains(a.id)) continue;
        for (const KeyCombo& k : a.defaults)
            for (const auto& [b, bKeys] : listed)
                if (catalog_.scopesOverlap(a.scope, b->scope) && std::find(bKeys.begin(), bKeys.end(), k) != bKeys.end()) {
                    plan.moves << k.description() + " from " + shownAction(a) + " to " + shownAction(*b);
                    break;
                }
    }
    plan.file.kind = catalog_.kind();
    // Entries for unknown ids travel inside the plan's file, and apply() picks them out again with
    // keptEntries().
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (!catalog_.action(it.key())) {
            plan.file.keys[it.key()] = it.value().toVariant().toStringList();
            ++plan.unknown;
        }
    for (const auto& [a, combos] : listed) {
        // The comparison minds order: defaults A, B listed as B, A are stored as a change. An
        // empty list for an action with defaults is stored too and leaves it without keys.
        if (combos == a->defaults) continue;
        QStringList strings;
        for (const KeyCombo& c : combos) strings << c.fileString();
        plan.file.keys[a->id] = strings;
        ++plan.changes;
    }
    // Keys the next start would refuse to read are refused now, while nothing has changed.
    if (const auto value = storedValue(plan.file, keptEntries(plan.file)); value && value->size() > kMaxStoredKeysBytes)
        throw KeyImportError(Kind::tooLarge);
    return plan;
}

// Nothing to ask when no action has an entry of its own. With 3 such actions and 5 changes it asks
// "Replace your 3 changed keys with the file’s 5?"
std::optional<QString> KeyShortcutStore::confirmation(int changes) const {
    const int own = ownKeysCount();
    if (own == 0) return std::nullopt;
    return "Replace your " + QString::number(own) + " changed key" + (own == 1 ? "" : "s") + " with the file’s " +
           QString::number(changes) + "?";
}

QJsonObject KeyShortcutStore::keptEntries(const KeyShortcutsFile& file) const {
    QJsonObject kept;
    for (const auto& [id, strings] : file.keys)
        if (!catalog_.action(id)) kept.insert(id, QJsonArray::fromStringList(strings));
    return kept;
}

KeyImportReport KeyShortcutStore::apply(const KeyImportPlan& plan) {
    // Set before the commit, which takes the unknown count from these entries and saves them. The
    // commit is forced because they may differ while the file compares equal.
    newerEntries_ = keptEntries(plan.file);
    commit(plan.file, true);
    KeyImportReport report;
    // Counted after the commit, so that it describes the keys now in force.
    report.changed = ownKeysCount();
    report.unknown = plan.unknown;
    report.moves = plan.moves;
    return report;
}

// If the plan throws, apply() is never reached and the store stays as it was.
KeyImportReport KeyShortcutStore::importKeys(const QByteArray& data) { return apply(importPlan(data)); }

QByteArray KeyShortcutStore::readKeysFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw KeyImportError(KeyImportError::Kind::cantRead);
    // The size is checked before reading, and the read is bounded too in case the file grows meanwhile.
    if (file.size() > kMaxKeysFileBytes) throw KeyImportError(KeyImportError::Kind::tooLarge);
    // One byte more than allowed is asked for: a file that has grown shows up as 65537 bytes
    // instead of being cut to a passing 65536.
    const QByteArray data = file.read(kMaxKeysFileBytes + 1);
    if (data.size() > kMaxKeysFileBytes) throw KeyImportError(KeyImportError::Kind::tooLarge);
    // A failed read can return empty data just as an empty file does; the error state tells them
    // apart.
    if (file.error() != QFileDevice::NoError) throw KeyImportError(KeyImportError::Kind::cantRead);
    return data;
}

}  // namespace lumora
