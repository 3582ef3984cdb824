/*
 * Builds the full JSON report of the rig and show: stage, fixtures, groups, trusses, scenes,
 * presets, effects, tempo, haze, screens and media. stateReport first copies the engine's latest
 * frame and tempo under the engine's lock, then builds each section from the show and the store,
 * with the helpers above it turning kinds into words and ids into names or fixture numbers.
 * Fixtures are described twice over, by the state the store holds and by what the frame shows.
 * Many keys appear only when they have something to say, so readers must accept their absence.
 */
#include <algorithm>
#include <cmath>
#include <mutex>

#include <QJsonArray>

#include "control/ApiStore.h"
#include "control/ControlScenes.h"
#include "engine/LightingEngine.h"
#include "model/rig/FixtureKind.h"
#include "model/rig/MountSide.h"
#include "model/scenes/SceneType.h"
#include "store/ShowStore.h"

// GET /rig: the whole rig and show in words, built afresh from a copy of the show.
namespace lumora::LumoraAPI {
namespace {

// Lengths in metres come out to the centimetre: 3.14159 becomes 3.14. The rounding itself is in
// ApiStatus.cpp.
double r2(double v) { return rounded(v, 2); }
double r1(double v) { return rounded(v, 1); }

// Looks the word up in the table of kind names, so a kind that isn't listed there reads as
// "other".
QString rigKindWord(FixtureKind kind) {
    for (const auto& entry : fixtureKindNames)
        if (entry.value == kind) return QString::fromLatin1(entry.name);
    return QStringLiteral("other");
}

// These are the same words as tempoSourceWord gives in ApiStatus.cpp, so a change here belongs
// there too. The return after the switch covers a value outside the listed ones.
QString rigSourceWord(BeatClock::Source source) {
    switch (source) {
    case BeatClock::Source::manual: return QStringLiteral("manual");
    case BeatClock::Source::song: return QStringLiteral("song");
    case BeatClock::Source::tap: return QStringLiteral("tap");
    case BeatClock::Source::midiClock: return QStringLiteral("midiClock");
    }
    return QStringLiteral("manual");
}

QJsonArray rigTexts(const std::vector<QString>& texts) {
    QJsonArray list;
    for (const QString& t : texts) list.append(t);
    return list;
}

// The first patched fixture's number for each id.
struct Numbers {
    std::map<QUuid, int> byID;
    explicit Numbers(const ShowFile& show) {
        // emplace leaves an existing entry alone, which is why the first number stays when an id
        // comes twice.
        for (const PatchedFixture& f : show.fixtures) byID.emplace(f.id, f.number);
    }
    // Keeps the order of the ids and skips those that no patched fixture has, so the list can be
    // shorter than the one given.
    QJsonArray of(const std::vector<QUuid>& ids) const {
        QJsonArray list;
        for (const QUuid& id : ids)
            if (const auto found = byID.find(id); found != byID.end()) list.append(found->second);
        return list;
    }
};

// Walks the channels of the fixture's mode and reports the colour wheels, gobos and prisms, each
// under its channel key with the labels to choose from and the one picked. Without a profile, or
// when the profile doesn't know the mode, the object stays empty and fixtureObject leaves the key
// out.
QJsonObject wheelsOf(const PatchedFixture& f, const FixtureProfile* profile, const FixtureState& state) {
    QJsonObject wheels;
    const FixtureProfile::ModeDef* mode = profile ? profile->mode(f.mode) : nullptr;
    if (!mode) return wheels;
    for (const auto& slot : mode->channels) {
        // A place in the mode may name no channel, and a name may be missing from the profile;
        // both are passed over.
        if (!slot) continue;
        const auto found = profile->channels.find(*slot);
        if (found == profile->channels.end()) continue;
        const ChannelDef& channel = found->second;
        QString function;
        if (channel.function == ChannelFunction::colorWheel) function = QStringLiteral("colorWheel");
        else if (channel.function == ChannelFunction::gobo) function = QStringLiteral("gobo");
        else if (channel.function == ChannelFunction::prism) function = QStringLiteral("prism");
        // Other functions leave the word empty, and a channel with fineOf set isn't listed as a
        // wheel of its own.
        if (function.isEmpty() || channel.fineOf) continue;
        const std::vector<Capability> pickable = channel.pickable();
        if (pickable.empty()) continue;
        QJsonArray options;
        for (const Capability& c : pickable) options.append(c.label);
        QJsonValue picked;
        // A pick is stored as a channel value and is named only when it equals the start of a
        // capability: with ranges starting at 0 and 10, a pick of 10 finds the second label, but
        // 12 finds none and "picked" stays null. The search covers every capability, not just the
        // pickable ones.
        if (const auto pick = state.picks.find(*slot); pick != state.picks.end())
            for (const Capability& c : channel.capabilities)
                if (c.min == pick->second) {
                    picked = c.label;
                    break;
                }
        wheels.insert(*slot, QJsonObject{{"function", function}, {"options", options}, {"picked", picked}});
    }
    return wheels;
}

// Describes one fixture. The keys in the first block are present for each fixture; those inserted
// after it depend on the fixture's profile, state or mounting.
QJsonObject fixtureObject(ShowStore& store, const ShowFile& show, const PatchedFixture& f, const LightingEngine::Frame& frame) {
    const auto profileFound = show.profiles.find(f.profileID);
    const FixtureProfile* profile = profileFound == show.profiles.end() ? nullptr : &profileFound->second;
    const FixtureState state = store.state(f.id);
    // A range on either axis is enough. A fixture without a profile counts as unable to move, so
    // its pan and tilt are left out.
    const bool canMove = profile && (profile->physical.panRange > 0 || profile->physical.tiltRange > 0);
    QJsonObject o{
        {"number", f.number},
        {"name", f.name},
        {"type", profile ? profile->manufacturer + u' ' + profile->model : f.profileID},
        {"kind", profile ? rigKindWord(profile->kind) : QStringLiteral("other")},
        {"universe", f.universe},
        {"address", f.address},
        {"position_m", QJsonObject{{"x", r2(f.position.x)}, {"y", r2(f.position.y)}, {"z", r2(f.position.z)}}},
        {"mounting", f.mounting == PatchedFixture::Mounting::standing ? QStringLiteral("standing") : QStringLiteral("hanging")},
        {"can_move", canMove},
        {"intensity", r2(state.intensity)},
        {"color", state.color.hex()},
    };
    QJsonArray groups;
    // Membership is kept in the groups, not in the fixture, so each group is searched for this id.
    for (const FixtureGroup& g : show.groups)
        if (std::find(g.fixtureIDs.begin(), g.fixtureIDs.end(), f.id) != g.fixtureIDs.end()) groups.append(g.name);
    if (!groups.isEmpty()) o.insert("groups", groups);
    if (canMove) {
        o.insert("pan", r1(state.pan));
        o.insert("tilt", r1(state.tilt));
    }
    if (state.strobe > 0) o.insert("strobe", r2(state.strobe));
    if (f.colorFromScreen.value_or(false)) o.insert("color_from_screen", true);
    if (f.roll != 0) o.insert("roll", r1(f.roll));
    // What the fixture hangs on or stands on, also when only its place says so.
    const FixtureMount mount = store.effectiveMount(f, show.trusses);
    if (mount.on == FixtureMount::On::ground) o.insert("mounted_on", QJsonObject{{"ground", true}});
    if (mount.on == FixtureMount::On::truss) {
        // The truss may not be found; the side is then still given, with an empty name.
        const Truss* truss = store.truss(mount.truss);
        o.insert("mounted_on", QJsonObject{{"name", truss ? truss->displayName() : QString()}, {"side", phrase(mount.side)}});
    }
    if (f.isHeld()) o.insert("disabled", true);
    // This comes from the engine's frame, whereas "intensity" and "color" above come from the
    // store's state, so the two can differ. A fixture without an emission in the frame gets no
    // "showing" at all.
    if (const auto emission = frame.emissions.find(f.id); emission != frame.emissions.end())
        o.insert("showing", QJsonObject{{"color", emission->second.color.hex()}, {"level", r2(emission->second.level)}});
    if (const QJsonObject wheels = wheelsOf(f, profile, state); !wheels.isEmpty()) o.insert("wheels", wheels);
    return o;
}

// Combines the store's current haze status with the show's saved settings. A mode other than
// continuous or interval reads as "off".
QJsonObject hazeReportOf(ShowStore& store, const ShowFile& show) {
    const AtmosphereStatus status = store.atmosphereStatus();
    QString mode = QStringLiteral("off");
    if (status.mode == HazeMode::continuous) mode = QStringLiteral("continuous");
    if (status.mode == HazeMode::interval) mode = QStringLiteral("interval");
    QJsonArray hazers;
    for (const PatchedFixture& h : store.hazers()) {
        const auto level = show.atmosphere.hazers.find(h.id);
        const bool saved = level != show.atmosphere.hazers.end();
        // A hazer without saved levels is reported with an output of 0.4 and, if it has a fan, 0.5
        // for that.
        QJsonObject o{{"number", h.number}, {"name", h.name}, {"output", r2(saved ? level->second.output : 0.4)}};
        const auto profile = show.profiles.find(h.profileID);
        // The fan is listed only when the hazer's profile has a fan channel in the mode it is
        // patched in.
        if (profile != show.profiles.end() && profile->second.functions(h.mode).count(ChannelFunction::fan))
            o.insert("fan", r2(saved ? level->second.fan : 0.5));
        hazers.append(o);
    }
    QJsonObject report{{"mode", mode},
                       {"hazing_now", status.bursting},
                       {"interval_s", QJsonObject{{"run", show.atmosphere.runSeconds}, {"every", show.atmosphere.everySeconds}}},
                       {"auto_off_hours", show.atmosphere.autoOffHours},
                       {"hazers", hazers}};
    // Seconds are rounded up to whole minutes: 61 seconds left gives 2, and 30 gives 1, so time
    // that is left never reads as 0.
    if (status.autoOffIn) report.insert("auto_off_in_minutes", std::ceil(*status.autoOffIn / 60));
    if (status.stoppedByAutoOff) report.insert("stopped_by_auto_off", true);
    return report;
}

// Gives an empty text for a kind missing from the table, unlike rigKindWord with its "other".
QString effectKindWord(LightEffect::Kind kind) {
    for (const auto& entry : LightEffect::kindNames)
        if (entry.value == kind) return QString::fromLatin1(entry.name);
    return {};
}

// Shared by outputs and inputs. An empty name is treated like none, so a DeckLink device without a
// name on port 2 reads "DeckLink port 2".
QString deviceSummary(const ScreenDevice& device) {
    const bool named = device.name && !device.name->isEmpty();
    switch (device.kind) {
    case ScreenDevice::Kind::display: return named ? QStringLiteral("the display “%1”").arg(*device.name) : QStringLiteral("a display");
    case ScreenDevice::Kind::deckLink:
        return (named ? *device.name : QStringLiteral("DeckLink")) +
               (device.port ? QStringLiteral(" port %1").arg(*device.port) : QStringLiteral(", no port set"));
    case ScreenDevice::Kind::ndi: return named ? QStringLiteral("NDI “%1”").arg(*device.name) : QStringLiteral("NDI");
    case ScreenDevice::Kind::preview: break;
    }
    return QStringLiteral("a preview");
}

// The order is x, y, z on the stage's axes, which the report explains under "axes".
QJsonArray centerOf(const Vec3& c) { return QJsonArray{r2(c.x), r2(c.y), r2(c.z)}; }

QJsonObject canvasObject(const ScreenCanvas& canvas) {
    QJsonArray areas;
    for (const ScreenArea& area : canvas.areas) {
        QJsonObject a{{"id", area.id},
                      {"name", area.name},
                      {"content", area.content == ScreenArea::Content::excluded ? QStringLiteral("excluded") : QStringLiteral("allowed")},
                      {"uses", QJsonArray::fromStringList(area.uses)}};
        // An area carries its own placed height, so it is reported as stored; the canvas below has
        // its height worked out.
        if (const auto& p = area.placement)
            a.insert("placed_m", QJsonObject{{"center", centerOf(p->center)}, {"width", r2(p->width)}, {"height", r2(p->height)},
                                             {"yaw", r1(p->yaw)}, {"pitch", r1(p->pitch)}, {"roll", r1(p->roll)}});
        areas.append(a);
    }
    QJsonObject o{{"id", canvas.id},
                  {"name", canvas.name},
                  {"size_px", QJsonArray{double(canvas.size.width), double(canvas.size.height)}},
                  {"backdrop", canvas.backdrop},
                  {"areas", areas}};
    if (const auto& p = canvas.placement) {
        // The height follows from the placed width and the pixel shape: 8 m wide at 1920 by 1080
        // gives 8 * 1080 / 1920 = 4.5 m. A canvas less than one pixel wide gives 0 instead of a
        // division by zero.
        const double height = canvas.size.width < 1 ? 0 : p->width * double(canvas.size.height) / double(canvas.size.width);
        o.insert("placed_m", QJsonObject{{"center", centerOf(p->center)}, {"width", r2(p->width)}, {"height", r2(height)}, {"yaw", r1(p->yaw)}});
    }
    return o;
}

// Sent with every report as "more" under "screens". It explains keys such as filled_by_videos and
// black_unused by name, so it has to be kept in step when these or the request's keys change.
const QString screensHelp = QStringLiteral(
    "GET /screens has the whole layout. /look's screens part sets backdrops: canvas, area, and color, gradient (angle), media "
    "(a library name or an id from GET /media/search; playback), media_search (a sentence: the best match from the media "
    "folders that suits that screen, copied into the library), input, effects, opacity, follow (color, gradient, tint, off; "
    "follow_group), or off. An output a kestrune video fills (filled_by_videos) takes {\"output\": id, \"idle\": \"black\" | "
    "\"backdrop\"}: what it shows between videos; black_unused lists outputs no video fills any more that the look still says "
    "black for (unused), and \"backdrop\" clears it. POST /media sets a library item's points (start, end, fade_in, fade_out, "
    "whole) and crop (left, top, right, bottom; \"bars\"; \"none\").");

}  // namespace

QJsonObject stateReport(ShowStore& store, const ControlScenes& scenes) {
    const ShowFile& show = store.show();  // read here only, on the store's thread: no copy
    LightingEngine::Frame frame;
    {
        // The lock is held just long enough to copy the frame; building the report takes longer
        // and works on the copy.
        std::lock_guard guard(store.engine().lock);
        frame = store.engine().latest();
    }
    double bpm = 120;
    BeatClock::Source source = BeatClock::Source::manual;
    {
        // Tempo is read under the same lock, taken anew. The values set above are only starting
        // values and are overwritten here.
        std::lock_guard guard(store.engine().lock);
        bpm = store.engine().clock.bpm;
        source = store.engine().clock.source;
    }
    // Built once, then used for both the groups and the effects, which hold fixture ids while the
    // report speaks in numbers.
    const Numbers numbers(show);

    QJsonObject stage{{"width", show.stage.width},
                      {"depth", show.stage.depth},
                      {"height", show.stage.height},
                      {"room", show.stage.room == Stage::Room::drawn ? QStringLiteral("drawn") : QStringLiteral("box")},
                      {"audience_floor_slope_degrees", r2(show.stage.rake)},
                      {"axes", "x to the audience's right (stage left), y up, z downstage toward the audience; 0,0,0 is center stage on the floor"}};

    // Sorted as a copy, so the show keeps its own order. The stable sort leaves fixtures that
    // share a number in the order they were patched.
    std::vector<PatchedFixture> patch = show.fixtures;
    std::stable_sort(patch.begin(), patch.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    QJsonArray fixtures;
    for (const PatchedFixture& f : patch) fixtures.append(fixtureObject(store, show, f, frame));

    QJsonArray groups;
    for (const FixtureGroup& g : show.groups) groups.append(QJsonObject{{"name", g.name}, {"fixtures", numbers.of(g.fixtureIDs)}});

    QJsonArray trusses;
    for (const Truss& t : show.trusses) {
        // Indexed by the value of the truss's kind, so the words must stay in the order of that
        // enum. A kind added there needs its word here, or the index runs past the end.
        static const char* const kinds[] = {"truss", "wooden beam", "pipe", "unistrut"};
        QJsonArray on;
        std::vector<int> mounted;
        for (const PatchedFixture& f : store.fixturesOn(t.id)) mounted.push_back(f.number);
        std::sort(mounted.begin(), mounted.end());
        for (int n : mounted) on.append(n);
        // A truss without a height of its own is reported with its size in "height_m".
        trusses.append(QJsonObject{{"name", t.displayName()},
                                   {"kind", kinds[int(t.kind)]},
                                   {"from_m", QJsonArray{r2(t.start.x), r2(t.start.y), r2(t.start.z)}},
                                   {"to_m", QJsonArray{r2(t.end.x), r2(t.end.y), r2(t.end.z)}},
                                   {"length_m", r2(t.length())},
                                   {"size_m", r2(t.size)},
                                   {"height_m", r2(t.height.value_or(t.size))},
                                   {"fixtures", on}});
    }

    // Gives null both for no id and for an id that no preset has, so the caller simply leaves
    // "builds_on" out.
    const auto presetOf = [&](const std::optional<QUuid>& id) -> const LightPreset* {
        if (!id) return nullptr;
        for (const LightPreset& p : show.presets)
            if (p.id == *id) return &p;
        return nullptr;
    };
    QJsonArray sceneList;
    for (const VazarIcene& s : show.scenes) {
        QJsonObject o{{"name", s.name},
                      {"fade", s.fadeSeconds},
                      {"links", rigTexts(s.links)},
                      {"effects", int(s.look.effects.size())},
                      {"move_in_black", s.moveInBlack}};
        // A scene whose parent can't be found is listed without "sub_scene_of".
        if (s.parentID)
            if (const VazarIcene* parent = store.scene(*s.parentID)) o.insert("sub_scene_of", parent->name);
        if (s.sceneType) o.insert("orvane_type", toJson(*s.sceneType));
        // The preset the scene builds on, also when only its type picks one.
        if (const std::optional<LightPreset> preset = store.preset(s)) {
            // A complete look doesn't draw on its preset. The separate key tells the reader that
            // changing that preset won't alter this scene.
            if (s.isPartial()) o.insert("builds_on_preset", preset->name);
            else o.insert("preset_unused_complete_look", preset->name);
        }
        // Given for top-level scenes only; a sub-scene has no such key.
        if (!s.parentID) o.insert("look_for_orvane_scene", s.isOrvaneScene());
        sceneList.append(o);
    }

    QJsonArray presets;
    for (const LightPreset& p : show.presets) {
        QJsonArray types;
        for (SceneType t : p.types) types.append(toJson(t));
        QJsonObject o{{"name", p.name}, {"for_types", types}};
        if (const LightPreset* parent = presetOf(p.parentID)) o.insert("builds_on", parent->name);
        presets.append(o);
    }

    // Stays null when no scene is active, and also when the active id matches no scene in the
    // show.
    QJsonValue activeScene;
    if (show.activeSceneID)
        for (const VazarIcene& s : show.scenes)
            if (s.id == *show.activeSceneID) {
                activeScene = s.name;
                break;
            }

    QJsonArray effects;
    // These are the effects running in the live look; a scene's own effects appear above only as a
    // count.
    for (const LightEffect& e : show.live.effects) {
        QJsonArray colours;
        for (const RGB& c : e.colors) colours.append(c.hex());
        QJsonObject o{{"kind", effectKindWord(e.kind)},
                      {"fixtures", numbers.of(e.fixtureIDs)},
                      {"beats", e.beats},
                      {"spread", r2(e.spread)},
                      {"depth", r2(e.depth)},
                      {"waveform", toJson(e.waveform)},
                      {"colors", colours},
                      {"on", e.enabled}};
        // Pattern and direction belong to position effects alone. Unset values are reported as
        // what they stand for: a circle, not reversed.
        if (e.kind == LightEffect::Kind::position) {
            o.insert("pattern", toJson(e.pattern.value_or(PositionPattern::circle)));
            o.insert("reverse", e.reversed.value_or(false));
        }
        effects.append(o);
    }

    QJsonArray outputs, inputs, canvases;
    for (const ScreenOutput& output : show.screens.outputs)
        outputs.append(QJsonObject{{"id", output.id}, {"name", output.name}, {"device", deviceSummary(output.device)}, {"enabled", output.enabled}});
    for (const ScreenInput& input : show.screens.inputs)
        inputs.append(QJsonObject{{"id", input.id}, {"name", input.name}, {"device", deviceSummary(input.device)}});
    for (const ScreenCanvas& canvas : show.screens.canvases) canvases.append(canvasObject(canvas));
    // Without a screens link (a demo run) the summary says so.
    const auto reporter = store.screensReporter();
    // A linked reporter supplies its own summary; the rest of this object comes from the show and
    // the store either way.
    QJsonObject screens{{"vistrel", reporter ? reporter->summaryJSON()
                                             : QJsonObject{{"status", "off"}, {"connected", false}, {"note", "No link to Vistrel in this Lumora."}}},
                        {"revision", double(show.screens.revision)},
                        {"canvases", canvases},
                        {"outputs", outputs},
                        {"inputs", inputs},
                        {"backdrops", backdropsReport(store)},
                        {"filled_by_videos", filledByVideosReport(store)},
                        {"black_unused", blackUnusedReport(store)},
                        {"more", screensHelp}};

    // The scene and output error are null when there is none, so these keys are always present.
    // The live change time is held between 0 and 30 seconds: a stored 45 is reported as 30.
    return {
        {"stage_m", stage},
        {"fixtures", fixtures},
        {"groups", groups},
        {"trusses", trusses},
        {"scenes", sceneList},
        {"orvane_scenes", scenes.orvaneScenes(store)},
        {"presets", presets},
        {"locked", store.locked()},
        {"blind", store.blind().has_value()},
        {"live_change_seconds", std::clamp(store.liveFadeSeconds(), 0.0, 30.0)},
        {"active_scene", activeScene},
        {"modified_since_recall", scenes.modifiedSinceRecall(store)},
        {"effects", effects},
        {"tempo", QJsonObject{{"bpm", r1(bpm)}, {"source", rigSourceWord(source)}}},
        {"blackout", store.blackout()},
        {"output", QJsonObject{{"sending", show.output.enabled},
                               {"error", frame.output.lastError ? QJsonValue(*frame.output.lastError) : QJsonValue()}}},
        {"atmosphere", hazeReportOf(store, show)},
        {"screens", screens},
        {"media", mediaReport(store)},
        // The application puts its media search's folders here; a console without one says so.
        {"media_folders", QJsonObject{{"set_up", false}, {"note", "Media search isn't set up in this Lumora."}}},
    };
}

}  // namespace lumora::LumoraAPI
