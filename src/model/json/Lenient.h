#pragma once

#include <exception>
#include <optional>
#include <utility>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"

namespace lumora {

// One element of a list read leniently: reading never fails; `value` holds the element when its
// reader succeeded and nothing otherwise, and the loss is reported through json::noteDropped.
template <class T>
struct Lenient {
    std::optional<T> value;

    bool operator==(const Lenient&) const = default;

    // Reads the element from `v` itself (not from a member of it).
    template <class V, class Read>
    static Lenient read(const V& v, Read&& reader) {
        try {
            return Lenient{T(std::forward<Read>(reader)(v))};
        } catch (const std::exception& e) {
            json::noteDropped({}, e);
            return Lenient{};
        }
    }
};

// The same reading, with the element type taken from the reader.
template <class Read>
Lenient<json::ReadResult<Read>> lenientFromJson(const QJsonValue& v, Read&& reader) {
    return Lenient<json::ReadResult<Read>>::read(v, std::forward<Read>(reader));
}

}  // namespace lumora
