/*
 * Builds the sentences shown around keyboard shortcuts from counts, key combos and lists. The
 * functions keep no state and call nothing in each other, so each can be changed alone. All but
 * the last format what they are given; scopeFooters reads the catalog and decides which groups get
 * a footer.
 */
#include "ui/settings/KeyboardTexts.h"

#include "keys/ShortcutCatalog.h"

namespace lumora::keyboard_texts {

QString changesSummary(int own, int unknown) {
    QString text = own == 0   ? QStringLiteral("All defaults")
                   : own == 1 ? QStringLiteral("1 changed")
                              : QString::number(own) + QStringLiteral(" changed");
    // The kept keys are added to whatever the first part says, so 0 own and 2 unknown reads "All
    // defaults, 2 for a newer version".
    if (unknown >= 1) text += QStringLiteral(", ") + QString::number(unknown) + QStringLiteral(" for a newer version");
    return text;
}

QString resetAllMessage(int unknown) {
    if (unknown < 1) return {};
    return QStringLiteral("The keys kept for a newer version’s actions (%1) go too.").arg(unknown);
}

QString importMessage(int unknown, const QStringList& moves) {
    QStringList sentences;
    if (!moves.isEmpty()) sentences << QStringLiteral("Moved to the file’s actions: ") + moves.join(QStringLiteral("; ")) + ".";
    if (unknown > 0)
        sentences << QString::number(unknown) + (unknown == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
                         QStringLiteral(" for actions this version doesn’t have; kept for a newer one.");
    return sentences.join(u' ');
}

QString chipHelp(const KeyCombo& combo, bool inMenu) {
    return combo.wordedText() +
           (inMenu ? QStringLiteral(", shown in the menu. Click to change it.") : QStringLiteral(". Click to change it."));
}

QString removeHelp(const KeyCombo& combo) { return QStringLiteral("Take ") + combo.wordedText() + QStringLiteral(" off"); }

QString resetHelp(const std::vector<KeyCombo>& defaults) {
    return QStringLiteral("Its keys back to the defaults: ") +
           (defaults.empty() ? QStringLiteral("none") : KeyCombo::listText(defaults));
}

QString confirmTitle(const KeyCombo& combo, bool takesFromOthers) {
    return takesFromOthers ? QStringLiteral("Move It Here") : QStringLiteral("Use ") + combo.description();
}

std::map<QString, QString> scopeFooters(const ShortcutCatalog& catalog) {
    const QStringList groups = catalog.groups();
    // Nothing for a group without actions, which also makes such a group end a run of equal scopes
    // below.
    const auto firstScope = [&](const QString& group) -> std::optional<QString> {
        const auto actions = catalog.actionsInGroup(group);
        if (actions.empty()) return std::nullopt;
        return actions.front().scope;
    };
    std::map<QString, QString> footers;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const auto scope = firstScope(groups[i]);
        if (!scope) continue;
        const ShortcutScope* known = catalog.scope(*scope);
        if (!known) continue;
        // A run's label waits for its last group. With first scopes A, A, B, the first group is
        // skipped, the second gets A's label and the third B's.
        if (i + 1 < groups.size() && firstScope(groups[i + 1]) == scope) continue;
        footers[groups[i]] = known->label;
    }
    return footers;
}

}  // namespace lumora::keyboard_texts
