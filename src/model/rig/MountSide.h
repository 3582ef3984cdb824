#pragma once

#include <array>

#include <QString>

#include "model/json/Json.h"

namespace lumora {

// The faces of a rigging member a fixture can hang on; which way each looks comes from the member's frame.
enum class MountSide { bottom, downstage, upstage, stageLeft, stageRight, top };

inline constexpr std::array<MountSide, 6> allMountSides{MountSide::bottom,    MountSide::downstage,
                                                        MountSide::upstage,   MountSide::stageLeft,
                                                        MountSide::stageRight, MountSide::top};

inline constexpr std::array<json::EnumName<MountSide>, 6> mountSideNames{{{MountSide::bottom, "bottom"},
                                                                          {MountSide::downstage, "downstage"},
                                                                          {MountSide::upstage, "upstage"},
                                                                          {MountSide::stageLeft, "stageLeft"},
                                                                          {MountSide::stageRight, "stageRight"},
                                                                          {MountSide::top, "top"}}};

QString label(MountSide side);
// How texts about where fixtures hang name the side: "bottom", "top", "stage left side".
QString phrase(MountSide side);
// True for the four upright faces, false for bottom and top.
bool isSide(MountSide side);

}  // namespace lumora
