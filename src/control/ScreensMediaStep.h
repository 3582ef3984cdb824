#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QJsonObject>
#include <QString>

namespace lumora {

class ShowStore;

// What a POST /look's media step gives: the body whose screens entries now name library items,
// with one note per file found or taken in (in entry order); or the sentence that refuses it.
struct ScreensMediaStep {
    QJsonObject body;
    std::vector<QJsonObject> notes;
    std::optional<QString> failure;

    bool operator==(const ScreensMediaStep&) const = default;
};

// Runs the step on the main thread; may take files into the show's library before it calls
// `done`, once, on the main thread (or never, when the store goes away meanwhile).
using ScreensMediaResolver =
    std::function<void(const QJsonObject& body, ShowStore& store, std::function<void(ScreensMediaStep)> done)>;

}  // namespace lumora
