/*
 * Builds show data in memory for tests: a varied show sized by the caller, and a change that
 * leaves a show with a single dimmer. The varied one is put together in order of need, since
 * fixtures use the ids of the profile and the truss, the look uses the fixtures' ids, and scenes
 * and presets copy the finished look. Ids are made at random, so two calls with the same counts
 * give different ones.
 */
#pragma once

#include <QString>
#include <QUuid>

#include "model/show/ShowFile.h"

namespace lumora::test {

// A show with every kind of member filled in, sized by its fixture and scene counts.
inline ShowFile sampleShow(int fixtureCount, int sceneCount) {
    ShowFile show = ShowFile::empty();

    FixtureProfile par;
    par.id = "test/rgbw-par";
    par.manufacturer = "Test";
    par.model = "RGBW Par";
    for (const auto& [name, function] : {std::pair{"Dimmer", ChannelFunction::intensity}, {"Red", ChannelFunction::red},
                                         {"Green", ChannelFunction::green}, {"Blue", ChannelFunction::blue},
                                         {"White", ChannelFunction::white}}) {
        ChannelDef c;
        c.name = name;
        c.function = function;
        par.channels.emplace(name, c);
    }
    // These names repeat the keys of par.channels; their number, five, is the step between
    // addresses below.
    par.modes.push_back({"5ch", {"Dimmer", "Red", "Green", "Blue", "White"}});
    show.profiles.emplace(par.id, par);

    Truss truss;
    truss.id = QUuid::createUuid();
    show.trusses.push_back(truss);

    LookState look;
    for (int i = 0; i < fixtureCount; ++i) {
        PatchedFixture f;
        f.id = QUuid::createUuid();
        f.name = QStringLiteral("Par %1").arg(i + 1);
        f.number = i + 1;
        f.profileID = par.id;
        f.mode = "5ch";
        // A hundred fixtures of five channels take 500 of a universe's 512 addresses, so none runs
        // over its end: i = 99 gets universe 1, address 496, and i = 100 gets universe 2, address
        // 1.
        f.universe = 1 + i / 100;
        f.address = 1 + (i % 100) * 5;
        f.position = {i * 0.1, 6, -2};
        f.yaw = i % 360;
        if (i % 3 == 0) f.mount = FixtureMount::onTruss(truss.id, MountSide::bottom);
        if (i % 7 == 0) f.beamAngle = 30;
        show.fixtures.push_back(f);

        FixtureState s;
        // Dividing by 10.0 keeps the fraction: i = 13 gives 0.3, where whole numbers would give 0.
        s.intensity = (i % 10) / 10.0;
        s.color = {1, 0.5, (i % 4) / 4.0};
        if (i % 2) s.white = 0.25;
        s.cells[1] = CellState{0.5, RGB{0, 1, 0}};
        look.states.emplace(f.id, s);
    }

    FixtureGroup group;
    group.id = QUuid::createUuid();
    group.name = "All";
    for (const auto& f : show.fixtures) group.fixtureIDs.push_back(f.id);
    show.groups.push_back(group);

    LightEffect effect;
    effect.id = QUuid::createUuid();
    effect.kind = LightEffect::Kind::dimmer;
    effect.beats = 4;
    effect.depth = 1;
    effect.enabled = true;
    // Stops at 50, or sooner with fewer fixtures, so the index stays inside the list.
    for (int i = 0; i < fixtureCount && i < 50; ++i) effect.fixtureIDs.push_back(show.fixtures[size_t(i)].id);
    look.effects.push_back(effect);
    show.live = look;

    for (int i = 0; i < sceneCount; ++i) {
        VazarIcene scene;
        scene.id = QUuid::createUuid();
        scene.name = QStringLiteral("Scene %1").arg(i + 1);
        scene.look = look;
        scene.fadeSeconds = 1 + i % 5;
        show.scenes.push_back(scene);
    }
    LightPreset preset;
    preset.id = QUuid::createUuid();
    preset.name = "Warm";
    preset.look = look;
    show.presets.push_back(preset);

    // Without scenes there is no front() to read, so no scene is active.
    show.activeSceneID = show.scenes.empty() ? std::nullopt : std::optional(show.scenes.front().id);
    show.mirroredOrvaneSince = Date{700000000.5};
    return show;
}

// One one-channel dimmer named "House" at universe 1, address 1, with its profile; its id.
inline QUuid addHouseDimmer(ShowFile& show) {
    FixtureProfile dimmer;
    dimmer.id = "dimmer";
    dimmer.model = "Dimmer";
    ChannelDef dim;
    dim.name = "Dimmer";
    dim.function = ChannelFunction::intensity;
    dimmer.channels["Dimmer"] = dim;
    dimmer.modes = {FixtureProfile::ModeDef{"1ch", {QString("Dimmer")}}};
    show.profiles["dimmer"] = dimmer;
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.number = 1;
    f.name = "House";
    f.profileID = "dimmer";
    f.mode = "1ch";
    f.universe = 1;
    f.address = 1;
    // Assigns rather than appends: fixtures already in the show are dropped, while its groups and
    // looks stay as they were.
    show.fixtures = {f};
    return f.id;
}

}  // namespace lumora::test
