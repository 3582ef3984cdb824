/*
 * Describes the fixtures a mapping reaches as one of four alternatives, two of which carry an id.
 * Their order matters, because the JSON code turns the index into a case name, and the first one,
 * the selection, is the default.
 */
#pragma once

#include <cstddef>
#include <variant>

#include <QJsonValue>
#include <QUuid>

namespace lumora {

// Which fixtures a busking mapping acts on.
struct BuskTarget {
    struct Selection {
        bool operator==(const Selection&) const = default;
    };
    struct Group {
        QUuid id;
        bool operator==(const Group&) const = default;
    };
    struct Fixture {
        QUuid id;
        bool operator==(const Fixture&) const = default;
    };
    struct All {
        bool operator==(const All&) const = default;
    };

    // In case order.
    std::variant<Selection, Group, Fixture, All> value;

    bool operator==(const BuskTarget&) const = default;
};

size_t qHash(const BuskTarget& t, size_t seed = 0);

QJsonValue toJson(const BuskTarget& t);
BuskTarget buskTargetFromJson(const QJsonValue& v);

}  // namespace lumora
