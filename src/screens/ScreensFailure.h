#pragma once

#include <optional>
#include <utility>

#include <QString>

namespace lumora {

// The one error of every request to the screens app. `status` is 0 when there was no HTTP
// refusal (no connection, no HTTP, an unreadable or too large reply, an address without a URL).
struct ScreensFailure {
    int status = 0;
    QString message;  // a sentence for the operator, shown unchanged
    bool needsPairing = false;

    bool operator==(const ScreensFailure&) const = default;
};

// What an asynchronous request ends in: its record, or exactly one failure.
template <class T>
class ScreensOutcome {
public:
    ScreensOutcome(T value) : held(std::move(value)) {}
    ScreensOutcome(ScreensFailure f) : fail(std::move(f)) {}

    bool ok() const { return held.has_value(); }
    const T& value() const { return *held; }
    T& value() { return *held; }
    const ScreensFailure& failure() const { return *fail; }

private:
    std::optional<T> held;
    std::optional<ScreensFailure> fail;
};

// A request whose success carries nothing.
struct ScreensDone {
    bool operator==(const ScreensDone&) const = default;
};

}  // namespace lumora
