#pragma once

#include <optional>

#include <QColor>
#include <QString>

namespace lumora {

enum class StatusLevel { ok, warning, alert, idle };

QColor statusColor(StatusLevel level);

// What a status pill shows: a level's colour, a text, and a symbol in place of the dot.
struct StatusPillFace {
    StatusLevel status = StatusLevel::idle;
    QString text;
    std::optional<QString> symbol;
    bool operator==(const StatusPillFace&) const = default;
};

}  // namespace lumora
