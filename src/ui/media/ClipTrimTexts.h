#pragma once

#include <optional>

#include <QString>

#include "model/screens/ScreenVideo.h"

// The texts that summarise a clip's trim, shown by the trim-and-crop editor and the media rows.
namespace lumora::cliptrim {

// "1:05.3": minutes, seconds and tenths; "—" for a time that is no finite number.
QString trimTimeText(double seconds);
// "12 s", "12.5 s", "2 min 5 s"; "—" for a length that is no finite number.
QString trimLengthText(double seconds);
// "The whole file", "0:05.0 to 0:20.0 (15 s)", "0:05.0 to its end, out 2 s".
QString trimSummary(const std::optional<ScreenVideoTrim>& trim, std::optional<double> duration);

}  // namespace lumora::cliptrim
