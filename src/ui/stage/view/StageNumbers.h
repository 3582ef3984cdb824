#pragma once

#include <optional>

#include <QString>

namespace lumora {

// A number rounded to a whole one (halves away from zero, never "-0"); "—" for one that is not
// finite or too large to hold, since converting such a double to an integer is undefined.
QString wholeNumberText(double value);
// The same rounding for code that needs the integer; none where the text would be "—".
std::optional<long long> wholeNumber(double value);

}  // namespace lumora
