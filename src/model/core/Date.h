#pragma once

#include <compare>

namespace lumora {

// A moment as the show stores it: seconds since 1 January 2001, 00:00:00 UTC.
struct Date {
    double seconds = 0;

    static Date now();
    static Date fromUnix(double unixSeconds) { return Date{unixSeconds - unixAt2001}; }
    double unixSeconds() const { return seconds + unixAt2001; }
    // Seconds from the Unix epoch to 1 January 2001.
    static constexpr double unixAt2001 = 978'307'200;
    auto operator<=>(const Date&) const = default;
};

}  // namespace lumora
