#pragma once

#include <compare>

namespace lumora {

// A moment as the show stores it: seconds since 1 January 2001, 00:00:00 UTC.
struct Date {
    double seconds = 0;

    static Date now();
    auto operator<=>(const Date&) const = default;
};

}  // namespace lumora
