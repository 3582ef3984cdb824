/*
 * Turns the store's record of Orvane, its scene list and its last cue into display values: the
 * list header, the status card, the next scene, the hold help and the catch-up question. The
 * functions change nothing in the store; they return fresh values whose fields keep their defaults
 * where there is nothing to say. The current time comes in as an argument, so header, start line
 * and countdown can be worked out for the same moment.
 */
#include "ui/scenes/model/ControllerTexts.h"

#include <cmath>

#include "store/ShowStore.h"
#include "ui/scenes/model/ScenesColors.h"
#include "ui/scenes/model/ServiceSymbols.h"

namespace lumora::ControllerTexts {

namespace {

// Dates near enough are named by their weekday alone.
constexpr double nearDaySeconds = 518400;

QString shortTimeText(Date d, const ShowTimeline::TextSettings& settings) {
    // Rounds to the nearest millisecond instead of cutting, so a time stored as a hair under 9:00
    // doesn't show as 8:59.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(d.unixSeconds() * 1000)), settings.zone);
    return settings.locale.toString(t.time(), QLocale::ShortFormat);
}

QString quotedName(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

}  // namespace

bool isAway(const std::optional<Date>& heardAt, Date now) {
    // No time heard at all counts as away. A gap of exactly awayAfterSeconds doesn't yet.
    return !heardAt || now.seconds - heardAt->seconds > awayAfterSeconds;
}

std::optional<QString> timesLine(const SharedShowTiming& timing, int sceneCount, Date now,
                                 const ShowTimeline::TextSettings& settings) {
    // A planned start wins over an actual one, and shows even when the list has no scenes.
    if (timing.serviceStart) {
        const Date start = Date::fromUnix(*timing.serviceStart);
        // The distance counts both ways. 518400 seconds is six days, so a start five days ahead or
        // five days ago shows its weekday, and one seven days off goes through dayText.
        const QString day = std::abs(start.seconds - now.seconds) < nearDaySeconds
                                ? ShowTimeline::weekdayText(start, settings)
                                : ShowTimeline::dayText(start, settings);
        return day + QStringLiteral(" · ") + ShowTimeline::timeText(start, settings);
    }
    if (sceneCount == 0) return std::nullopt;
    if (!timing.serviceStartedAt) return QStringLiteral("Not started · times estimated from now");
    return QStringLiteral("Started ") + ShowTimeline::timeText(Date::fromUnix(*timing.serviceStartedAt), settings) +
           QStringLiteral(" · times estimated");
}

ListHeader listHeader(const ShowStore& store, const SharedSceneList& list, const std::optional<SharedShowTiming>& timing,
                      Date now, const ShowTimeline::TextSettings& settings) {
    ListHeader h;
    h.away = isAway(store.orvaneHeardAt(), now);
    if (h.away) {
        h.title = QStringLiteral("Orvane away · ") +
                  (store.orvaneListAt() ? QStringLiteral("list from ") + shortTimeText(*store.orvaneListAt(), settings)
                                        : QStringLiteral("its last list"));
        h.help = QStringLiteral("These are the scenes Orvane last sent. Each still brings up its look; the list "
                                "follows Orvane again when it's back.");
    } else {
        h.title = list.show ? QStringLiteral("Orvane · ") + list.show->name : QStringLiteral("Orvane");
        h.help = QStringLiteral("Orvane's scenes, in its order. Each has its own look here, follows its type's preset, "
                                "or has none. Orvane names and orders them; the sub-scenes under a look are Lumora's "
                                "own.");
    }
    h.count = QString::number(list.scenes.size());
    if (timing) h.timesLine = timesLine(*timing, int(list.scenes.size()), now, settings);
    return h;
}

// Expects own to be part of withLook, as card counts them. With 3 own, 4 with a look and 6 in all,
// the line ends in “1 more follows a preset or another scene’s”; with 5 that have a look it reads
// “2 more follow”.
QString lookSummary(int own, int withLook, int total) {
    QString line = QStringLiteral("%1 of %2 of today's scenes have a look of their own").arg(own).arg(total);
    if (own != withLook) {
        const int k = withLook - own;
        line += QStringLiteral("; %1 more follow%2 a preset or another scene’s").arg(k).arg(k == 1 ? "s" : "");
    }
    return line;
}

Card card(const ShowStore& store, const ShowTimeline::TextSettings& settings) {
    Card c;
    c.following = store.followsOrvane();
    c.title = c.following ? QStringLiteral("Orvane") : QStringLiteral("Orvane · not following");
    if (const std::optional<ShowStore::Cue>& cue = store.lastCue()) {
        c.cueTime = shortTimeText(cue->at, settings);
        c.cueName = cue->name;
        // Converting NaN or infinity to an integer is undefined, hence the check. The fraction is
        // cut, not rounded: 119.9 shows “119 BPM”.
        if (cue->bpm && std::isfinite(*cue->bpm))
            c.cueTempo = QString::number(qlonglong(std::trunc(*cue->bpm))) + QStringLiteral(" BPM");
        // The scene kept by hand counts just while it is also the store's held scene; otherwise
        // the later cases answer.
        const VazarIcene* kept = cue->keptByHand ? store.scene(*cue->keptByHand) : nullptr;
        const VazarIcene* held = store.heldScene();
        // The first test that holds names the answer: a held answer, a scene kept by hand, a
        // match, a preset, nothing. The order matters because a cue can satisfy several at once.
        // The offer to save what's on stage belongs to the last two, where no lighting scene
        // answered.
        if (const std::optional<QString> answer = store.answerName()) {
            c.answer = Card::Answer::held;
            c.answerText = QStringLiteral("→ ") + *answer + QStringLiteral(", held");
            c.bringUpHelp = QStringLiteral("Fade to ") + quotedName(*answer) +
                            QStringLiteral(", where Orvane is — without following again");
        } else if (kept && held && held->id == kept->id) {
            c.answer = Card::Answer::keptByHand;
            c.answerText = QStringLiteral("→ ") + kept->name + QStringLiteral(" stays, recalled by hand");
            c.answerHelp = QStringLiteral("A sub-scene recalled here stays up through Orvane’s parts that no sub-scene "
                                          "answers. A part one answers, Orvane’s next scene, or another recall here "
                                          "takes over.");
        } else if (cue->matched) {
            c.answer = Card::Answer::matched;
            c.answerText = QStringLiteral("→ ") + *cue->matched;
        } else {
            const LightPreset* preset = cue->presetID ? store.preset(*cue->presetID) : nullptr;
            if (preset) {
                c.answer = Card::Answer::preset;
                c.answerText = QStringLiteral("→ ") + preset->name + QStringLiteral(" preset");
                c.answerHelp = QStringLiteral("No lighting scene of its own, so its type's preset came up");
            } else {
                c.answer = Card::Answer::noLighting;
                c.answerText = QStringLiteral("No lighting scene");
            }
            if (const std::optional<QString> title = store.saveLiveLabel()) {
                c.saveTitle = *title;
                c.saveHelp = QStringLiteral("Save what's on stage for ") + quotedName(cue->name) +
                             QStringLiteral(", so it comes up next time");
            }
        }
    }
    if (const std::optional<SharedSceneList>& list = store.orvaneList(); list && !list->scenes.empty()) {
        int own = 0;
        int withLook = 0;
        for (const SharedScene& s : list->scenes) {
            const OrvaneLook look = store.orvaneLook(s);
            // An own look counts in both totals, so withLook is at least own and the difference in
            // lookSummary can't go negative.
            if (look.kind == OrvaneLook::Kind::own) ++own;
            if (look.kind != OrvaneLook::Kind::none) ++withLook;
        }
        const int total = int(list->scenes.size());
        c.summary = lookSummary(own, withLook, total);
        // Turns green once no scene is without a look, even if some of them borrow theirs.
        c.summaryGreen = withLook == total;
    }
    return c;
}

// Null when there is no next row or when that row holds something other than a scene. The pointer
// reaches into the row, so it mustn't be kept longer than the row lives.
const SharedScene* serviceNextScene(const RunOfShow& run) {
    const RunOfShow::Row* row = run.row(run.nextID);
    return row ? std::get_if<SharedScene>(&row->source) : nullptr;
}

Next serviceNext(const ShowStore& store, const RunOfShow& run, bool locked, Date now,
                 const ShowTimeline::TextSettings& settings) {
    Next n;
    const SharedScene* next = serviceNextScene(run);
    if (!next) return n;
    n.symbol = controllerSceneSymbol(next->symbol, next->type);
    n.color = ScenesColor::forType(next->type);
    n.name = next->name;
    if (const std::optional<double> seconds = run.secondsToNext(now))
        n.due = ShowTimeline::countdownText(now, *seconds, settings);
    n.help = QStringLiteral("Bring up ") + quotedName(next->name) +
             QStringLiteral("’s lighting here. Orvane stays where it is.");
    // With no look there is nothing to bring up, so this is off even when unlocked; the name and
    // help are still filled in.
    n.enabled = !locked && store.orvaneLook(*next).kind != OrvaneLook::Kind::none;
    return n;
}

Next ownNext(const ShowStore& store, const OwnRunOfShow& run, bool locked) {
    Next n;
    // An id that the store doesn't find gives the same blank result as having no next scene.
    const VazarIcene* next = run.nextID ? store.scene(*run.nextID) : nullptr;
    if (!next) return n;
    n.symbol = sceneTypeSymbol(next->sceneType);
    n.color = ScenesColor::forType(next->sceneType);
    n.name = next->name;
    n.help = QStringLiteral("Bring up ") + quotedName(next->name);
    n.enabled = !locked;
    return n;
}

// Hides the control while there has been no sign of Orvane. Being on hold is enough to show it, so
// that following can be switched on again.
bool ownFooterShowsFollowHold(const ShowStore& store) {
    return store.lastCue() || store.orvaneHeardAt() || !store.followsOrvane();
}

QString followHoldHelp(bool held) {
    return held ? QStringLiteral("Not following Orvane: its scenes are noted but leave the lights alone. Click to "
                                 "follow them again.")
                : QStringLiteral("Following Orvane: its scenes bring up their lighting on their own. Click to hold, "
                                 "and run the lights from here.");
}

CatchUpQuestion catchUpQuestion(const ShowStore& store) {
    CatchUpQuestion q;
    q.title = QStringLiteral("Orvane moved on");
    const QString where = store.lastCue() ? store.lastCue()->name : QStringLiteral("another scene");
    q.message = QStringLiteral("While you weren’t following, it went to “") + where + QStringLiteral("”.");
    if (store.modifiedSinceRecall())
        q.message += QStringLiteral(" Bringing it up now replaces the unsaved changes on stage — save them first if "
                                    "you want them.");
    // Without an answer bringUpTitle keeps its default, as there is no name to put in it.
    if (const std::optional<QString> answer = store.answerName())
        q.bringUpTitle = QStringLiteral("Bring Up ") + quotedName(*answer);
    return q;
}

}  // namespace lumora::ControllerTexts
