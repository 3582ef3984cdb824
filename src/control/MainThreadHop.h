#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

class QObject;

namespace lumora {

// Runs work on the thread of a context object (the main thread) and waits for it, for a limited time.
// On that thread itself the work runs at once. Past the limit the work is withdrawn, so it never runs
// late, and ControlNotReady is thrown; work that has already started is waited for to its end.
class MainThreadHop {
public:
    MainThreadHop(QObject* context, std::chrono::milliseconds limit);

    template <class Work>
    auto run(Work&& work) -> std::invoke_result_t<Work&> {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<Result>) {
            runErased([&] { work(); });
        } else {
            std::optional<Result> result;
            runErased([&] { result.emplace(work()); });
            return std::move(*result);
        }
    }

private:
    void runErased(const std::function<void()>& work);

    QObject* context_;
    std::chrono::milliseconds limit_;
};

}  // namespace lumora
