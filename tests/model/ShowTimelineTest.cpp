/*
 * Checks how a show's scene list becomes row numbers, phases, start times and the texts that
 * display them. The first tests call the ShowTimeline functions on small hand-built lists and pass
 * the present time in, so results do not depend on the machine's clock. The last one builds
 * MirroredTimeline objects from a shared scene list, optional timing and optional live state, and
 * checks which source wins. Start times travel as slots: a time plus a flag that marks an
 * estimate.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "model/scenes/MirroredTimeline.h"
#include "model/scenes/ShowTimeline.h"

namespace lumora {
namespace {

using namespace ShowTimeline;

Entry top(const char* id) { return Entry{id, std::nullopt, std::nullopt, std::nullopt, std::nullopt}; }
Entry sub(const char* id, const char* parent) { return Entry{id, QString(parent), std::nullopt, std::nullopt, std::nullopt}; }
Entry item(const char* id, const char* plan, std::optional<PlanPosition> position, std::optional<int64_t> length) {
    return Entry{id, std::nullopt, QString(plan), position, length};
}

// Fixed texts: English in UTC.
const TextSettings english{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};

// 2026-12-20 (a Sunday) at h:m UTC.
Date sunday(int h, int m, int s = 0) {
    // Spelling out UTC keeps the moment the same whatever time zone the test machine uses.
    return fromUnix(double(QDateTime(QDate(2026, 12, 20), QTime(h, m, s), QTimeZone::utc()).toSecsSinceEpoch()));
}

const std::vector<Entry> nested{top("A"), sub("A1", "A"), sub("A2", "A"), top("B"), sub("B1", "B")};

TEST(ShowTimeline, NumbersPhasesAndVisibleRows) {
    EXPECT_EQ(rowNumbers(nested),
              (std::map<QString, QString>{{"A", "1"}, {"A1", "1.1"}, {"A2", "1.2"}, {"B", "2"}, {"B1", "2.1"}}));
    // A sub scene with no top scene before it is numbered under 0.
    EXPECT_EQ(rowNumbers({sub("x", "A")}).at("x"), "0.1");

    using P = Phase;
    struct Case {
        std::optional<QString> live;
        std::vector<Phase> expected;
    };
    // A live sub scene makes its parent live too: with A1 on air, A is live while A2 is still
    // upcoming. An unknown or absent id leaves the whole list upcoming.
    const std::vector<Case> cases{
        {QString("A1"), {P::live, P::live, P::upcoming, P::upcoming, P::upcoming}},
        {QString("B"), {P::done, P::done, P::done, P::live, P::upcoming}},
        {QString("nowhere"), {P::upcoming, P::upcoming, P::upcoming, P::upcoming, P::upcoming}},
        {std::nullopt, {P::upcoming, P::upcoming, P::upcoming, P::upcoming, P::upcoming}},
    };
    for (const Case& c : cases) {
        const auto got = phases(nested, c.live);
        for (size_t i = 0; i < nested.size(); ++i) EXPECT_EQ(got.at(nested[i].id), c.expected[i]) << nested[i].id.toStdString();
    }

    // B is collapsed, so B1 gets no row, yet B still reports its one sub scene.
    const std::vector<VisibleRow> rows = visibleRows(nested, [](const QString& id) { return id == "A"; });
    std::vector<std::tuple<QString, int, bool>> shown;
    for (const VisibleRow& r : rows) shown.emplace_back(r.entry.id, r.subCount, r.isExpanded);
    EXPECT_EQ(shown, (std::vector<std::tuple<QString, int, bool>>{{"A", 2, true}, {"A1", 0, false}, {"A2", 0, false}, {"B", 1, false}}));

    EXPECT_EQ(numberAndTotal(QString("A2"), nested), std::pair(QString("1.2"), 2));
    EXPECT_FALSE(numberAndTotal(QString("Z"), nested));
    EXPECT_EQ(topID(QString("B1"), nested), "B");
    EXPECT_EQ(topID(QString("B"), nested), "B");
    EXPECT_FALSE(topID(std::nullopt, nested));
}

TEST(ShowTimeline, PlannedSlotsEndTheServicesPreItemsAtItsStart) {
    const std::vector<Entry> entries{
        item("welcome", "p1", PlanPosition::pre, 300), item("countdown", "p2", PlanPosition::pre, 120),
        item("song", "p3", PlanPosition::during, 240),  item("song part", "p3", PlanPosition::during, 999),
        top("loose"),                                   item("talk", "p4", std::nullopt, 600),
    };
    // Pre items are laid out backwards from 10:00: 300 + 120 s puts welcome at 9:53 and countdown
    // at 9:58. Both song entries share plan p3 and so one start; the second's 999 s add nothing,
    // which leaves talk at 10:04. The unplanned loose scene takes that same time as an estimate
    // and uses up none.
    const Slots placed = plannedSlots(entries, sunday(10, 0));
    struct Case {
        const char* id;
        QString text;
    };
    const std::vector<Case> cases{{"welcome", "9:53 AM"}, {"countdown", "9:58 AM"}, {"song", "10:00 AM"},
                                  {"song part", "10:00 AM"}, {"loose", "~10:04 AM"}, {"talk", "10:04 AM"}};
    for (const Case& c : cases) EXPECT_EQ(placed.at(c.id).timeText(english), c.text) << c.id;
}

TEST(ShowTimeline, EstimatedSlotsAroundTheLiveScene) {
    const std::vector<Entry> entries{top("a"), top("b"), top("live"), top("next"), sub("next.1", "next"), top("last")};
    const auto planned = [](const QString&) { return 300.0; };
    const std::map<QString, Date> started{{"b", sunday(10, 5)}};
    const auto live = std::optional(std::pair(QString("live"), sunday(10, 20)));

    // The live scene began at 10:20 and is planned for 5 minutes, so next is due at 10:25. Scene b
    // keeps its recorded start, and a is counted back from it to 10:00. Sub scenes get no slot.
    Slots at1023 = estimatedSlots(entries, sunday(9, 0), live, started, sunday(10, 23), planned);
    EXPECT_EQ(at1023.at("next"), (Slot{sunday(10, 25), true}));
    EXPECT_EQ(at1023.at("last"), (Slot{sunday(10, 30), true}));
    EXPECT_EQ(at1023.at("b"), (Slot{sunday(10, 5), false}));
    EXPECT_EQ(at1023.at("a"), (Slot{sunday(10, 0), true}));
    EXPECT_FALSE(at1023.contains("next.1"));
    // Running over: the next scene moves with the clock.
    EXPECT_EQ(estimatedSlots(entries, sunday(9, 0), live, started, sunday(10, 27), planned).at("next"), (Slot{sunday(10, 27), true}));

    // No live scene, or one not listed: everything from the anchor.
    const auto notListed = std::optional(std::pair(QString("gone"), sunday(10, 20)));
    // Four top scenes of 5 minutes come before last, so 9:00 becomes 9:20. The recorded start of b
    // does not shift it.
    const Slots fromAnchor = estimatedSlots(entries, sunday(9, 0), notListed, started, sunday(10, 23), planned);
    EXPECT_EQ(fromAnchor.at("a"), (Slot{sunday(9, 0), true}));
    EXPECT_EQ(fromAnchor.at("last"), (Slot{sunday(9, 20), true}));
}

TEST(ShowTimeline, Texts) {
    struct Case {
        double seconds;
        const char* duration;
        const char* clock;
    };
    // Fractions are cut off, not rounded, so 59.9 s reads 0:59. Negative and NaN input reads as
    // zero. Below an hour the clock form pads the minutes to two digits.
    const std::vector<Case> cases{{-5, "0:00", "00:00"},  {59.9, "0:59", "00:59"},      {65, "1:05", "01:05"},
                                  {3600, "1:00:00", "1:00:00"}, {3725, "1:02:05", "1:02:05"}, {std::nan(""), "0:00", "00:00"}};
    for (const Case& c : cases) {
        EXPECT_EQ(durationText(c.seconds), c.duration) << c.seconds;
        EXPECT_EQ(clockText(c.seconds), c.clock) << c.seconds;
    }
    // The first argument is the present time, the second the seconds left; the flag turns true
    // once the start has passed. One second short of 12 hours still counts down, while a full day
    // ahead gives the date.
    EXPECT_EQ(countdownText(sunday(9, 0), -75, english), std::pair(QString("due now · 1:15 over"), true));
    EXPECT_EQ(countdownText(sunday(9, 0), 43199, english), std::pair(QString("in 11:59:59"), false));
    EXPECT_EQ(countdownText(sunday(9, 0), 86400, english).first, "Mon, Dec 21 · 9:00 AM");

    EXPECT_EQ(timelineStatus(sunday(10, 0), std::nullopt, false, sunday(8, 0), english), "Sunday · 10:00 AM");
    // Seen from a week earlier the date is added, because that day is a Sunday too.
    EXPECT_EQ(timelineStatus(sunday(10, 0), std::nullopt, false, Date{sunday(8, 0).seconds - 7 * 86400}, english),
              "Sunday, Dec 20 · 10:00 AM");
    EXPECT_FALSE(timelineStatus(std::nullopt, std::nullopt, false, sunday(8, 0), english));
    EXPECT_EQ(timelineStatus(std::nullopt, std::nullopt, true, sunday(8, 0), english), "Not started · times estimated from now");
    EXPECT_EQ(timelineStatus(std::nullopt, sunday(10, 2), true, sunday(11, 0), english), "Started 10:02 AM · times estimated");

    // A length of 0 gives progress 0 instead of a division by zero.
    const LiveTiming idle{sunday(10, 0), 0, true};
    EXPECT_EQ(idle.progress(sunday(10, 5)), 0);
    const LiveTiming song{sunday(10, 0), 240, false};
    // Progress stops at 1 although 600 of 240 s have gone by, while remaining runs below zero to
    // show the overrun: 240 − 300 = −60.
    EXPECT_EQ(song.progress(sunday(10, 10)), 1);
    EXPECT_EQ(song.remaining(sunday(10, 5)), -60);
    EXPECT_EQ(song.elapsed(sunday(9, 0)), 0);
}

// Service days in a zone that changes its clocks: the texts follow the zone's offset that day.
TEST(ShowTimeline, TimesFollowTheZonesDaylightSaving) {
    const TextSettings berlin{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("Europe/Berlin")};
    // 2026-03-29 01:30 UTC is 3:30 AM summer time; a day earlier 01:30 UTC was 2:30 AM.
    const double after = double(QDateTime(QDate(2026, 3, 29), QTime(1, 30), QTimeZone::utc()).toSecsSinceEpoch());
    EXPECT_EQ(timeText(fromUnix(after), berlin), "3:30 AM");
    EXPECT_EQ(timeText(fromUnix(after - 86400), berlin), "2:30 AM");
}

SharedScene listed(const char* id, std::optional<SceneType> type = std::nullopt, std::optional<int> length = std::nullopt) {
    SharedScene s;
    s.id = id;
    s.type = type;
    s.lengthSeconds = length;
    return s;
}

TEST(MirroredTimeline, PlannedLengthsLiveTimingAndCountdown) {
    SharedSceneList list;
    list.show = SharedShowInfo{"show-1", "Sunday", {}, {}, {}, {}};
    list.scenes = {listed("clip", SceneType::video, 0), listed("song", std::nullopt, 200), listed("talk"), listed("end")};
    SharedShowTiming timing;
    timing.lengths = {{"song", {0, true}}, {"talk", {240, false}}};

    const MirroredTimeline timed(list, timing, std::nullopt);
    // The pair holds the seconds and whether they are assumed. A length of 0 counts as none, so
    // the video gets 180 s; end, with neither type nor length, gets 300 s.
    EXPECT_EQ(timed.plannedSeconds("clip"), std::pair(180.0, true));
    EXPECT_EQ(timed.plannedSeconds("song"), std::pair(200.0, false)) << "a length of 0 gives way to the scene's own";
    EXPECT_EQ(timed.plannedSeconds("end"), std::pair(300.0, true));
    EXPECT_FALSE(timed.plannedSeconds("nowhere"));

    const MirroredTimeline untimed(list, std::nullopt, std::nullopt);
    EXPECT_FALSE(untimed.plannedSeconds("song"));
    EXPECT_TRUE(untimed.timeSlots(sunday(10, 0)).empty());

    // Timing without a show id is accepted. Once it names a show, the list must carry the same
    // one, or the timing is dropped.
    SharedShowTiming other = timing;
    other.showID = "show-2";
    EXPECT_FALSE(MirroredTimeline(list, other, std::nullopt).timing);
    other.showID = "show-1";
    EXPECT_TRUE(MirroredTimeline(list, other, std::nullopt).timing);
    SharedSceneList noShow = list;
    noShow.show.reset();
    EXPECT_FALSE(MirroredTimeline(noShow, other, std::nullopt).timing);

    SharedSceneLive live;
    live.sceneID = "talk";
    live.sceneStartedAt = 1000;
    live.startedAt = 1100;
    const MirroredTimeline onAir(list, timing, live);
    EXPECT_EQ(onAir.liveSceneStart(), fromUnix(1000));
    ASSERT_TRUE(onAir.liveTiming());
    // Talk began at 1000 and is planned for 240 s, so end was due at 1240, 60 s before the given
    // time.
    EXPECT_EQ(onAir.secondsUntilStart(QString("end"), fromUnix(1300)), -60);
    EXPECT_FALSE(onAir.secondsUntilStart(QString("talk"), fromUnix(1300)));
    live.sceneStartedAt.reset();
    EXPECT_EQ(MirroredTimeline(list, timing, live).liveSceneStart(), fromUnix(1100));
    live.sceneID = "gone";
    EXPECT_FALSE(MirroredTimeline(list, timing, live).liveTiming());

    // Without a live scene, from the slots: a scene already begun has no countdown.
    SharedShowTiming started = timing;
    started.serviceStartedAt = 1000;
    const MirroredTimeline running(list, started, std::nullopt);
    EXPECT_FALSE(running.secondsUntilStart(QString("clip"), fromUnix(1100)));
    // The service began at 1000 and clip takes its assumed 180 s, so song is due at 1180.
    EXPECT_EQ(running.secondsUntilStart(QString("song"), fromUnix(1100)), 80);
}

}  // namespace
}  // namespace lumora
