#include "model/core/Date.h"

#include <chrono>

namespace lumora {

Date Date::now() {
    // 978307200 s lie between the Unix epoch and 1 January 2001.
    const auto since1970 = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
    return Date{since1970.count() - 978307200.0};
}

}  // namespace lumora
