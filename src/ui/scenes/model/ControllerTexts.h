#pragma once

#include <optional>
#include <utility>

#include <QColor>
#include <QString>

#include "model/core/Date.h"
#include "model/scenes/SharedSceneList.h"
#include "model/scenes/SharedShowTiming.h"
#include "model/scenes/ShowTimeline.h"
#include "store/RunOfShow.h"

namespace lumora {

class ShowStore;

namespace ControllerTexts {

// The controller counts as away once not heard for more than this (exactly 30 s is not away).
inline constexpr double awayAfterSeconds = 30;
bool isAway(const std::optional<Date>& heardAt, Date now);

// The header above the service rows.
struct ListHeader {
    bool away = false;
    QString title;
    QString help;
    QString count;
    std::optional<QString> timesLine;
    bool operator==(const ListHeader&) const = default;
};
ListHeader listHeader(const ShowStore& store, const SharedSceneList& list, const std::optional<SharedShowTiming>& timing,
                      Date now, const ShowTimeline::TextSettings& settings = {});
// Where the start times come from; none when there is nothing to say.
std::optional<QString> timesLine(const SharedShowTiming& timing, int sceneCount, Date now,
                                 const ShowTimeline::TextSettings& settings = {});

// The card of the controller's last cue.
struct Card {
    enum class Answer { none, held, keptByHand, matched, preset, noLighting };
    bool following = true;
    QString title;
    std::optional<QString> cueTime;
    std::optional<QString> cueName;
    std::optional<QString> cueTempo;  // "128 BPM"
    Answer answer = Answer::none;
    QString answerText;
    QString answerHelp;
    std::optional<QString> bringUpHelp;  // the "Bring Up" button of a held cue
    std::optional<QString> saveTitle;    // the button that saves the stage for the cue
    std::optional<QString> saveHelp;
    std::optional<QString> summary;
    bool summaryGreen = false;
    bool operator==(const Card&) const = default;
};
Card card(const ShowStore& store, const ShowTimeline::TextSettings& settings = {});
// "3 of 6 of today's scenes have a look of their own; 2 more follow a preset or another scene’s".
QString lookSummary(int own, int withLook, int total);

// A Next button of a footer.
struct Next {
    std::optional<QString> symbol;
    QColor color;
    QString name;
    std::optional<std::pair<QString, bool>> due;  // text, late
    QString help;
    bool enabled = false;
    bool operator==(const Next&) const = default;
};
// The service list's: the controller scene after the active row.
Next serviceNext(const ShowStore& store, const RunOfShow& run, bool locked, Date now,
                 const ShowTimeline::TextSettings& settings = {});
const SharedScene* serviceNextScene(const RunOfShow& run);
// The own scenes list's: the next own scene, by its own type.
Next ownNext(const ShowStore& store, const OwnRunOfShow& run, bool locked);

// The follow/hold button, and whether the own scenes footer shows it.
bool ownFooterShowsFollowHold(const ShowStore& store);
QString followHoldHelp(bool held);
struct CatchUpQuestion {
    QString title;
    QString message;
    std::optional<QString> bringUpTitle;  // none: nothing held to bring up
    bool operator==(const CatchUpQuestion&) const = default;
};
CatchUpQuestion catchUpQuestion(const ShowStore& store);

}  // namespace ControllerTexts
}  // namespace lumora
