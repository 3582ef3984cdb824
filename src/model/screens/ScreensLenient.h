#pragma once

#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "model/json/Json.h"
#include "model/json/Lenient.h"

namespace lumora {

// The lenient element of records shared with the screens app and of the show's media lists.
template <class T>
using ScreensLenient = Lenient<T>;

// A list member read leniently: missing, null or not a list gives an empty list; an element that
// does not read is dropped and the others keep their order. Every loss is reported.
template <class Obj, class Read>
std::vector<json::ReadResult<Read, json::ValueOf<Obj>>> decodeLenientList(const Obj& o, const json::Key& key, Read read) {
    using T = json::ReadResult<Read, json::ValueOf<Obj>>;
    using json::valueOf;  // and the show reader's, found by argument
    std::vector<T> out;
    const auto v = valueOf(o, key);
    if (!json::present(v)) return out;
    json::KeyScope keyScope(key);
    if (!v.isArray()) {
        json::noteDropped({}, QStringLiteral("is not a list"));
        return out;
    }
    const auto a = json::toArray(v);
    out.reserve(size_t(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i) {
        json::KeyScope indexScope(i);
        if (auto element = ScreensLenient<T>::read(a.at(i), read); element.value) out.push_back(std::move(*element.value));
    }
    return out;
}

}  // namespace lumora
