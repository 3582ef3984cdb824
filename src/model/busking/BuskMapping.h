#pragma once

#include <QJsonValue>
#include <QUuid>

#include "model/busking/BuskAction.h"
#include "model/busking/BuskTarget.h"
#include "model/busking/MidiMessage.h"

namespace lumora {

// Binds one MIDI message to one action on one set of fixtures.
struct BuskMapping {
    QUuid id;
    MidiMessage message;
    BuskAction action;
    BuskTarget target;

    bool operator==(const BuskMapping&) const = default;
};

QJsonValue toJson(const BuskMapping& m);
// Every key is required; the show reads its list element by element and drops what fails here.
BuskMapping buskMappingFromJson(const QJsonValue& v);

}  // namespace lumora
