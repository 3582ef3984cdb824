/*
 * Stores busking actions as JSON, each as a case name with a payload, and hashes them. The
 * position of an alternative in the variant links everything: it picks the case name when writing,
 * and the position of the name picks the branch that rebuilds the action when reading. A new
 * action therefore needs the same place in the variant, in the name table and in the switch, as
 * well as an arm for its payload and hash if it has fields.
 */
#include "model/busking/BuskAction.h"

#include <QHashFunctions>
#include <QJsonObject>

#include "model/json/Json.h"
#include "model/json/JsonCase.h"

namespace lumora {
namespace {

// One table serves both directions, so a name written is also a name that can be read.
constexpr std::array<json::EnumName<BuskValue>, 3> kValueNames{{
    {BuskValue::level, "level"},
    {BuskValue::mix, "mix"},
    {BuskValue::sweep, "sweep"},
}};

// Indexed by the variant's index, so the order must be that of the variant: index 6 is Pick and
// "pick". Moving a name would change the meaning of stored actions.
constexpr const char* kActionCases[] = {"color", "white",  "gradient", "intensity",      "flash",      "strobe",
                                  "pick",  "select", "effect",   "liveChangeTime", "grandMaster"};

// Joins several lambdas into one callable, so that std::visit can choose the arm by the type of
// the alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce it for aggregates yet

// Hashes a 1 before a value that is there and a 0 for a missing one. Without that mark a missing
// value could hash just like level, whose number is 0.
size_t hashValue(const std::optional<BuskValue>& v, size_t seed) {
    return v ? qHashMulti(seed, 1, int(*v)) : qHashMulti(seed, 0);
}

std::optional<BuskValue> optionalValue(const QJsonObject& payload) {
    return json::optional(payload, "value", buskValueFromJson);
}

void putValue(QJsonObject& payload, const std::optional<BuskValue>& value) {
    json::putOptional(payload, "value", value, [](BuskValue v) { return toJson(v); });
}

// Writes only the fields. The case name is added by the caller, and the keys must be those that
// actionFromPayload asks for.
QJsonObject payloadOf(const BuskAction& a) {
    QJsonObject p;
    std::visit(Overloaded{
                   [&](const BuskAction::Color& c) {
                       p.insert("_0", toJson(c.rgb));
                       p.insert("name", c.name);
                       putValue(p, c.value);
                   },
                   [&](const BuskAction::White& w) {
                       p.insert("kelvin", w.kelvin);
                       putValue(p, w.value);
                   },
                   [&](const BuskAction::Gradient& g) {
                       p.insert("_0", toJson(g.fill));
                       putValue(p, g.value);
                   },
                   [&](const BuskAction::Intensity& i) {
                       json::putOptional(p, "level", i.level, [](double l) { return QJsonValue(l); });
                   },
                   [&](const BuskAction::Strobe& s) { p.insert("rate", s.rate); },
                   [&](const BuskAction::Pick& k) {
                       p.insert("profileID", k.profileID);
                       p.insert("channel", k.channel);
                       p.insert("value", k.value);
                       p.insert("label", k.label);
                   },
                   [&](const BuskAction::Effect& e) { p.insert("_0", toJson(e.kind)); },
                   [](const auto&) {},
               },
               a.value);
    // Flash, Select, LiveChangeTime and GrandMaster match the generic arm and leave the payload
    // empty.
    return p;
}

// The index is a position in kActionCases, so the case numbers follow that table: 5 is "strobe".
BuskAction actionFromPayload(int index, const QJsonObject& p) {
    using A = BuskAction;
    switch (index) {
    case 0: return {A::Color{json::required(p, "_0", [](const QJsonValue& c) { return rgbFromJson(c); }), json::required(p, "name", json::toString), optionalValue(p)}};
    case 1: return {A::White{json::required(p, "kelvin", json::toDouble), optionalValue(p)}};
    case 2: return {A::Gradient{json::required(p, "_0", gradientFillFromJson), optionalValue(p)}};
    // The level is the one field here that may be absent without an error, as an action without it
    // is valid.
    case 3: return {A::Intensity{json::optional(p, "level", json::toDouble)}};
    case 4: return {A::Flash{}};
    case 5: return {A::Strobe{json::required(p, "rate", json::toDouble)}};
    case 6:
        return {A::Pick{json::required(p, "profileID", json::toString), json::required(p, "channel", json::toString),
                        json::required(p, "value", json::toInt), json::required(p, "label", json::toString)}};
    case 7: return {A::Select{}};
    case 8: return {A::Effect{json::required(p, "_0", effectKindFromJson)}};
    case 9: return {A::LiveChangeTime{}};
    // Stands for index 10, the last name in the table. A name added after it would also end up
    // here until it gets a case of its own.
    default: return {A::GrandMaster{}};
    }
}

}  // namespace

QJsonValue toJson(BuskValue v) { return json::enumToJson(v, kValueNames); }

BuskValue buskValueFromJson(const QJsonValue& v) { return json::enumFromJson(v, kValueNames); }

size_t qHash(const BuskAction& a, size_t seed) {
    // The index goes in first, so a White of 5 kelvin and a Strobe of rate 5 do not hash alike
    // just because their numbers agree. Actions without fields rely on it alone: their arm returns
    // this seed.
    seed = qHashMulti(seed, int(a.value.index()));
    return std::visit(Overloaded{
                          [&](const BuskAction::Color& c) {
                              // Uses the same fields that equality compares. Equal actions must
                              // hash equally, so no arm may add anything that equality ignores.
                              return hashValue(c.value, qHashMulti(seed, c.rgb.r, c.rgb.g, c.rgb.b, c.name));
                          },
                          [&](const BuskAction::White& w) { return hashValue(w.value, qHashMulti(seed, w.kelvin)); },
                          [&](const BuskAction::Gradient& g) { return hashValue(g.value, qHash(g.fill, seed)); },
                          [&](const BuskAction::Intensity& i) {
                              return i.level ? qHashMulti(seed, 1, *i.level) : qHashMulti(seed, 0);
                          },
                          [&](const BuskAction::Strobe& s) { return qHashMulti(seed, s.rate); },
                          [&](const BuskAction::Pick& k) {
                              return qHashMulti(seed, k.profileID, k.channel, k.value, k.label);
                          },
                          [&](const BuskAction::Effect& e) { return qHashMulti(seed, int(e.kind)); },
                          [&](const auto&) { return seed; },
                      },
                      a.value);
}

QJsonValue toJson(const BuskAction& a) { return json::writeCase(kActionCases[a.value.index()], payloadOf(a)); }

BuskAction buskActionFromJson(const QJsonValue& v) { return json::readCase(v, kActionCases, actionFromPayload); }

}  // namespace lumora
