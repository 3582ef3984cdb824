#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

class QWidget;

namespace lumora {

// The panel in which the operator picks the folder that subscription downloads go into.
namespace SubscriptionFolderPanel {

// The chosen folder, none when the operator cancels. Runs modally.
std::optional<QString> choose(QWidget* parent, const QString& message, const std::optional<QString>& start);

// A folder made inside the chosen one while the panel was open (created no earlier than a second
// before it opened) and last seen in it wins over the folder the panel reports: the panel's
// "New Folder" selects it without entering it.
QString finalChoice(const QString& chosen, const std::optional<QString>& lastSeen, const QDateTime& openedAt);

}  // namespace SubscriptionFolderPanel

}  // namespace lumora
