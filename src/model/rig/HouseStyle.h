#pragma once

#include <array>

#include <QJsonValue>
#include <QString>

namespace lumora {

// The kind of a house (audience) fixture, which also says where new ones are placed.
enum class HouseStyle { can, pendant, sconce, cove };

inline constexpr std::array<HouseStyle, 4> kHouseStyles{HouseStyle::can, HouseStyle::pendant, HouseStyle::sconce,
                                                        HouseStyle::cove};

// Wall fixtures stand; ceiling fixtures hang.
inline bool isSconceOrCove(HouseStyle style) { return style == HouseStyle::sconce || style == HouseStyle::cove; }

// One fixture's name ("Wall sconce") and the name of a zone of them ("Sconces").
QString houseStyleName(HouseStyle style);
QString houseZoneName(HouseStyle style);

QJsonValue toJson(HouseStyle style);
HouseStyle houseStyleFromJson(const QJsonValue& v);

}  // namespace lumora
