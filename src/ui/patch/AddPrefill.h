#pragma once

#include <optional>

#include <QString>

namespace lumora {

// What the RDM tab hands the add-fixture sheet: the device's search text and where it sits.
struct AddPrefill {
    QString search;
    int universe = 1;
    std::optional<int> address;
    std::optional<int> footprint;
    bool operator==(const AddPrefill&) const = default;
};

}  // namespace lumora
