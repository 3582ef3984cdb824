#pragma once

#include <span>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"

// An enumeration case that carries a payload is an object with exactly one key, the case name,
// whose value is an object holding the payload by label ("_0" for an unlabelled value).
namespace lumora::json {

struct FoundCase {
    int index = 0;
    QString key;
    QJsonObject payload;
};

// Keys that name no case are ignored; anything but exactly one case key fails the read.
FoundCase findCase(const QJsonValue& v, std::span<const char* const> names);

// Calls read(index of the case in `names`, payload object) with errors placed under the case key.
template <class Read>
auto readCase(const QJsonValue& v, std::span<const char* const> names, Read read) {
    const FoundCase found = findCase(v, names);
    KeyScope scope(found.key);
    return read(found.index, found.payload);
}

QJsonObject writeCase(const char* name, QJsonObject payload = {});

}  // namespace lumora::json
