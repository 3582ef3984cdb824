#pragma once

#include <set>

#include <QString>
#include <QUuid>

// Records of the look side's smaller operations.
namespace lumora {

// One menu choice that disables or enables a set of fixtures. Its identity is `disables`.
struct DisableChoice {
    QString title;
    bool disables = false;
    std::set<QUuid> ids;
    bool operator==(const DisableChoice&) const = default;
};

}  // namespace lumora
