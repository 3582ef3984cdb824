#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "keys/KeyCombo.h"

namespace lumora {

class ShortcutCatalog;

namespace keyboard_texts {

inline const QString paneIntro =
    QStringLiteral("Click a key to change it, then press the new one (Esc cancels). + adds another key.");
inline const QString settingsIntro =
    QStringLiteral("Click a key to change it, then press the new one (Esc cancels). + adds another key, × takes one off. "
                   "Kept on this computer. A key without Ctrl or Super never fires while a text field has the keyboard.");
inline const QString recordingHint = QStringLiteral("Press the key to use. Esc cancels.");
inline const QString resetAllTitle = QStringLiteral("Put every key back to its default?");
inline const QString unreadable = QStringLiteral("That file couldn’t be read.");

// "All defaults", "1 changed", "3 changed", then ", 2 for a newer version" when keys are kept.
QString changesSummary(int own, int unknown);
// The reset-all question's message: empty without kept keys.
QString resetAllMessage(int unknown);
// The import question's message from the plan's moves and unknown count.
QString importMessage(int unknown, const QStringList& moves);
QString chipHelp(const KeyCombo& combo, bool inMenu);
QString removeHelp(const KeyCombo& combo);
QString resetHelp(const std::vector<KeyCombo>& defaults);
// "Use Ctrl+Alt+B", or "Move It Here" when the key is taken from another action.
QString confirmTitle(const KeyCombo& combo, bool takesFromOthers);
// Each group's footer: its first action's scope label, under the last group of each run of
// groups whose first actions share that scope; groups without one are left out.
std::map<QString, QString> scopeFooters(const ShortcutCatalog& catalog);

}  // namespace keyboard_texts
}  // namespace lumora
