#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "keys/KeyCombo.h"

namespace lumora {

// One action that can have keys; the keys file and the store know it by `id`.
struct ShortcutAction {
    QString id;
    QString label;
    QString group;
    QString scope;
    std::vector<KeyCombo> defaults;

    bool operator==(const ShortcutAction&) const = default;
};

// A place where keys work. `alongside` names the scopes whose keys can be up at the same time.
struct ShortcutScope {
    QString id;
    QString label;
    bool everywhere = false;
    QSet<QString> alongside;

    bool operator==(const ShortcutScope&) const = default;
};

// A rule that refuses a key, or lets it be given with a note. No `scopes` means every scope.
struct KeyRule {
    enum class Kind { refuse, warn };

    Kind kind = Kind::refuse;
    std::optional<QSet<QString>> scopes;
    std::function<bool(const KeyCombo&)> applies;
    std::function<QString(const KeyCombo&)> message;

    bool appliesIn(const QString& scope) const { return !scopes || scopes->contains(scope); }
};

// Everything about an application's keys that is not the user's choice. Built once, never changed
// but for the two take-Shift flags.
class ShortcutCatalog {
public:
    ShortcutCatalog(QString app, QString kind, std::vector<ShortcutAction> actions,
                    std::vector<ShortcutScope> scopes, std::vector<KeyRule> rules, QStringList fixed);

    const QString& app() const { return app_; }
    const QString& kind() const { return kind_; }
    const std::vector<ShortcutAction>& actions() const { return actions_; }
    const std::vector<ShortcutScope>& scopes() const { return scopes_; }
    const std::vector<KeyRule>& rules() const { return rules_; }
    const QStringList& fixed() const { return fixed_; }

    bool functionKeysInMenus = false;
    // A plain letter also answers Shift with it where it is not bound itself (outside everywhere scopes).
    bool plainLettersTakeShift = true;
    // Any other key without modifiers also answers Shift, Alt or both, in the same way.
    bool plainKeysTakeShiftAndOption = true;

    // The first with that id, where ids repeat.
    const ShortcutAction* action(const QString& id) const;
    const ShortcutScope* scope(const QString& id) const;

    bool scopesOverlap(const QString& a, const QString& b) const;
    // Why the key can't be given to an action of the scope; nothing when it can.
    std::optional<QString> check(const KeyCombo& combo, const QString& scope) const;
    QStringList warnings(const KeyCombo& combo, const QString& scope) const;
    std::vector<ShortcutAction> actionsInGroup(const QString& group) const;
    QStringList groups() const;
    // The self-check; empty for a sound catalogue.
    QStringList problems() const;

    // Keys the desktop keeps for itself: a menu command's name, or a purpose beginning "for ".
    static const QHash<KeyCombo, QString>& reservedKeyRules();
    static const QHash<QString, QString>& functionKeyWarnings();

private:
    QString app_;
    QString kind_;
    std::vector<ShortcutAction> actions_;
    std::vector<ShortcutScope> scopes_;
    std::vector<KeyRule> rules_;
    QStringList fixed_;
    QHash<QString, qsizetype> actionIndex;
    QHash<QString, qsizetype> scopeIndex;
};

}  // namespace lumora
