#pragma once

#include <array>

#include <QJsonValue>
#include <QString>

namespace lumora {

// A set piece the stage view draws a fixture as, instead of a lighting instrument.
enum class Practical { tree, wreath, tableLamp, floorLamp, edisonBulb };

inline constexpr std::array<Practical, 5> kPracticals{Practical::tree, Practical::wreath, Practical::tableLamp,
                                                      Practical::floorLamp, Practical::edisonBulb};

// The name shown in menus and log lines: "Christmas tree", "Table lamp", …
QString label(Practical p);
bool standsOnFloor(Practical p);
// Overall height in metres, for legibility, hit testing and the halo's reach.
double overallHeight(Practical p);
// Height above the fixture's position, in metres, at which the halo is centred.
double haloHeight(Practical p);

QJsonValue toJson(Practical p);
Practical practicalFromJson(const QJsonValue& v);

}  // namespace lumora
