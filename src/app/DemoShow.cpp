#include "app/DemoShow.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

#include "fixtures/BuiltInProfiles.h"
#include "model/geometry/AimGeometry.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

using Fixtures = std::vector<PatchedFixture>;

std::set<QUuid> idsOf(std::initializer_list<const Fixtures*> rows) {
    std::set<QUuid> ids;
    for (const Fixtures* row : rows)
        for (const PatchedFixture& f : *row) ids.insert(f.id);
    return ids;
}

void select(ShowStore& store, std::initializer_list<const Fixtures*> rows) { store.setSelection(idsOf(rows)); }

// One row of the patch: the exact start given, so each fixture follows the one before by the
// mode's channel count.
Fixtures patchDemoRow(ShowStore& store, const FixtureProfile& profile, const QString& mode, int count, int universe,
               int start, const QString& name) {
    return store.addFixtures(profile, mode, count, universe, start, name).fixtures;
}

GradientFill leftToRight(std::vector<RGB> stops) {
    GradientFill fill;
    fill.stops = std::move(stops);
    fill.direction = ColorGradient::Direction::leftToRight;
    fill.style = ColorGradient::Style::blend;
    return fill;
}

// The rest orientation, read from the store and written back; a fixture that is gone is skipped.
void setRest(ShowStore& store, const Fixtures& row, std::optional<PatchedFixture::Mounting> mounting, double pan,
             double tilt) {
    for (const PatchedFixture& f : row) {
        const PatchedFixture* stored = store.fixture(f.id);
        if (!stored) continue;
        PatchedFixture edited = *stored;
        if (mounting) edited.mounting = *mounting;
        edited.restPan = pan;
        edited.restTilt = tilt;
        store.updateFixture(edited);
    }
}

// The washes' position effect: a figure eight over sixteen beats in a small box round where each
// head now points.
void shapeWashMovement(ShowStore& store) {
    const std::vector<LightEffect>& effects = store.currentLook().effects;
    if (effects.empty() || effects.back().kind != LightEffect::Kind::position) return;
    LightEffect effect = effects.back();
    effect.pattern = PositionPattern::figureEight;
    effect.beats = 16;
    if (effect.boxes)
        for (auto& [id, box] : *effect.boxes) {
            const double pan = (box.panMin + box.panMax) / 2, tilt = (box.tiltMin + box.tiltMax) / 2;
            box = PanTiltBox{pan - 12, pan + 12, tilt - 6, tilt + 6};
        }
    store.fitPositionEntry(effect);
    store.updateEffect(effect);
}

// House fixtures of one style placed round the room and gathered into their zone, on universe 2.
Fixtures addHouseLights(ShowStore& store, int count, int start, const QString& name, HouseStyle style) {
    const FixtureProfile& dimmer = builtInDimmer();
    return store
        .addHouseVazari(dimmer, dimmer.modes.front().name, count, 2, start, AddShortfall::addWhatFits, name, style)
        .fixtures;
}

void setSceneHaze(ShowStore& store, const QUuid& sceneID, SceneHaze haze) {
    const VazarIcene* scene = store.scene(sceneID);
    if (!scene) return;
    VazarIcene edited = *scene;
    edited.haze = haze;
    store.updateScene(edited);
}

// Sending on: the demo drives both of its universes over Art-Net from the start.
void sendDemoOutput(ShowStore& store) {
    OutputSettings output = store.show().output;
    output.enabled = true;
    for (int universe : {1, 2}) {
        const bool routed = std::any_of(output.universes.begin(), output.universes.end(),
                                        [&](const UniverseRoute& r) { return r.universe == universe; });
        if (!routed) output.universes.push_back(UniverseRoute(universe));
    }
    store.setOutputSettings(std::move(output));
}

}  // namespace

void makeDemoShow(ShowStore& store) {
    const Stage stage = store.show().stage;
    const double W = stage.width, D = stage.depth, H = stage.height;

    store.addTruss(TrussPlace::frontOfHouse, Truss::Kind::truss);
    store.addTruss(TrussPlace::overhead, Truss::Kind::truss);
    store.addTruss(TrussPlace::upstage, Truss::Kind::truss);

    const Fixtures pars = patchDemoRow(store, builtInRGBWPar(), QStringLiteral("7ch D RGBW S M"), 6, 1, 1, QStringLiteral("Front par"));
    const Fixtures washes = patchDemoRow(store, builtInMovingWash(), QStringLiteral("12ch"), 4, 1, 101, QStringLiteral("Wash"));
    const Fixtures spots = patchDemoRow(store, builtInMovingSpot(), QStringLiteral("13ch"), 2, 1, 201, QStringLiteral("Spot"));
    const Fixtures uplights =
        patchDemoRow(store, builtInRGBAWUVPar(), QStringLiteral("8ch D RGBWA+UV S"), 4, 1, 301, QStringLiteral("Uplight"));
    const Fixtures bars =
        patchDemoRow(store, builtInPixelBar12(), QStringLiteral("36ch · Red Green Blue"), 2, 1, 401, QStringLiteral("Pixel bar"));

    // Hung fixtures go onto the truss nearest their point; floor fixtures stand where they are put.
    std::map<QUuid, Vec3> positions;
    for (size_t i = 0; i < pars.size(); ++i)
        positions[pars[i].id] = store.snappedToTruss({2.0 * double(i) - 5, H - 0.3, D / 2 + 1.5});
    for (size_t i = 0; i < washes.size(); ++i)
        positions[washes[i].id] = store.snappedToTruss({3.0 * double(i) - 4.5, H - 0.4, -0.1 * D});
    for (size_t i = 0; i < spots.size(); ++i)
        positions[spots[i].id] = store.snappedToTruss({i == 0 ? -3.0 : 3.0, H - 0.4, -0.38 * D});
    for (size_t i = 0; i < uplights.size(); ++i) positions[uplights[i].id] = {3.0 * double(i) - 4.5, 0.2, -D / 2 + 0.4};
    for (size_t i = 0; i < bars.size(); ++i) positions[bars[i].id] = {i == 0 ? -2.2 : 2.2, 0.15, -D / 2 + 0.9};
    store.moveFixtures(positions);

    setRest(store, bars, PatchedFixture::Mounting::standing, 180, 10);
    setRest(store, pars, std::nullopt, 180, 38);
    setRest(store, uplights, PatchedFixture::Mounting::standing, 180, 12);

    // First look.
    select(store, {&pars});
    store.setColor({1.0, 0.85, 0.7});
    store.setIntensity(0.7);

    select(store, {&washes});
    store.applyGradient(leftToRight({{1.0, 0.0, 0.5}, {0.3, 0.0, 1.0}, {0.0, 0.6, 1.0}}));
    store.aim({0, 0, 1}, currentAimSpread(store.settings()));
    store.addEffect(LightEffect::Kind::position, std::nullopt);
    shapeWashMovement(store);

    select(store, {&spots});
    store.setColor({1.0, 1.0, 1.0});
    store.aim({0, 0, 0.5}, currentAimSpread(store.settings()));
    store.setForSelectedOfProfile(builtInMovingSpot().id, QStringLiteral("Gobo"), 16);
    store.setDemoStates(std::nullopt);

    select(store, {&uplights});
    store.setColor({0.25, 0.0, 1.0});

    select(store, {&bars});
    store.setIntensity(0.9);
    store.applyGradient(leftToRight({{1.0, 0.0, 0.4}, {1.0, 0.5, 0.0}, {0.0, 0.7, 1.0}}));

    // The scenes are found again by the ids they were saved with, so scenes of the same names
    // already in the show are left alone.
    const std::vector<QString> songs{QString::fromUtf8(demoSongTitles[0]), QString::fromUtf8(demoSongTitles[1])};
    const QUuid worship = store.saveLiveAsScene(QStringLiteral("Worship"), songs).id;

    // Second look: the first one moving.
    select(store, {&washes});
    store.addEffect(LightEffect::Kind::dimmer, std::nullopt);
    select(store, {&uplights});
    store.addEffect(LightEffect::Kind::colorFade, std::nullopt);
    const QUuid upTempo = store.saveLiveAsScene(QStringLiteral("Up-tempo"), {}).id;

    // Third look: the speaker in front light, everything else down and still.
    select(store, {&pars});
    store.setColor({1.0, 0.8, 0.6});
    store.setIntensity(1.0);
    select(store, {&washes, &spots, &uplights});
    store.setIntensity(0);
    std::vector<QUuid> effectIDs;
    for (const LightEffect& e : store.currentLook().effects) effectIDs.push_back(e.id);
    for (const QUuid& id : effectIDs) store.removeEffect(id);
    const QUuid message = store.saveLiveAsScene(QStringLiteral("Message"), {}).id;

    addHouseLights(store, 8, 1, QStringLiteral("Overhead can"), HouseStyle::can);
    addHouseLights(store, 6, 9, QStringLiteral("Wall sconce"), HouseStyle::sconce);
    store.setAllHouseZones(0.6, 0);

    const Fixtures hazer4D = patchDemoRow(store, builtInHazer4D(), QStringLiteral("2ch"), 1, 1, 481, QStringLiteral("Hazer 4D"));
    const Fixtures hazer1DX = patchDemoRow(store, builtInHazer1DX(), QStringLiteral("1ch"), 1, 1, 483, QStringLiteral("Hazer 1DX"));
    std::map<QUuid, Vec3> hazerPlaces;
    for (const PatchedFixture& f : hazer4D) hazerPlaces[f.id] = {0.6 - W / 2, 0.15, 0.5 - D / 2};
    for (const PatchedFixture& f : hazer1DX) hazerPlaces[f.id] = {W / 2 - 0.6, 0.15, 0.5 - D / 2};
    store.moveFixtures(hazerPlaces);
    for (const Fixtures* row : {&hazer4D, &hazer1DX})
        for (const PatchedFixture& f : *row)
            if (const PatchedFixture* stored = store.fixture(f.id)) {
                PatchedFixture edited = *stored;
                edited.mounting = PatchedFixture::Mounting::standing;
                store.updateFixture(edited);
            }

    setSceneHaze(store, upTempo, SceneHaze::at(0.35));
    setSceneHaze(store, message, SceneHaze::off());

    // "Everything" is the stage rig: no house lights, no hazers.
    std::set<QUuid> stageRig;
    for (const PatchedFixture& f : store.show().fixtures) {
        if (f.houseStyle) continue;
        const auto profile = store.show().profiles.find(f.profileID);
        if (profile != store.show().profiles.end() && profile->second.kind == FixtureKind::haze) continue;
        stageRig.insert(f.id);
    }
    store.setSelection(stageRig);
    store.groupSelection(QStringLiteral("Everything"));
    select(store, {&washes});
    store.groupSelection(QStringLiteral("Washes"));
    // Pads and faders to play on "Lumora Demo": the busking demonstration, on the washes.
    store.loadBuskingDemo();

    store.takeScene(worship, 0);
    store.setSelection({});

    sendDemoOutput(store);
}

}  // namespace lumora
