// The real engine sending a demo-sized rig as ArtDmx until told to stop or its time is up, for
// measuring frame timing and start-up on the wire (scripts/frame-timing, scripts/first-frame)
// before the application itself drives DMX.
//
//   run_DemoRigSender [--to ADDRESS|broadcast] [--rate HZ] [--seconds N] [--rig demo|small]
//
// The demo rig: 34 fixtures over two universes (pars, moving heads, uplights, pixel bars, house
// dimmers, two hazers), a lit look with effects on the heads and the bars. The small rig: five
// RGBW pars on one universe, lit in one colour, as a small room's rig for measuring what the
// engine costs beyond rendering. Every patched universe goes as ArtDmx to ADDRESS (127.0.0.1
// unless told) at HZ (44 unless told). Ends on SIGINT or SIGTERM, or after N seconds
// (30 unless told, at most 3600), stopping the engine as the application does.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QUuid>

#include "dmx/PosixNetwork.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"

using namespace lumora;

namespace {

struct Options {
    QString to = QStringLiteral("127.0.0.1");
    double rate = 44;
    double seconds = 30;
    bool small = false;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "%s\nusage: run_DemoRigSender [--to ADDRESS|broadcast] [--rate HZ] [--seconds N]"
                         " [--rig demo|small]\n",
                 why);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) usage("each option takes a value");
        const char* value = argv[++i];
        char* end = nullptr;
        if (arg == "--to") {
            o.to = QString::fromUtf8(value);
        } else if (arg == "--rate") {
            o.rate = std::strtod(value, &end);
            if (*end || !(o.rate >= OutputSettings::minFrameRate && o.rate <= OutputSettings::maxFrameRate))
                usage("the rate is 10 to 44 Hz");
        } else if (arg == "--seconds") {
            o.seconds = std::strtod(value, &end);
            if (*end || !(o.seconds > 0 && o.seconds <= 3600)) usage("the run lasts more than 0 and at most 3600 seconds");
        } else if (arg == "--rig") {
            const std::string rig = value;
            if (rig != "demo" && rig != "small") usage("the rig is demo or small");
            o.small = rig == "small";
        } else {
            usage("unknown option");
        }
    }
    return o;
}

struct Row {
    const FixtureProfile& profile;
    QString mode;
    int count;
    int universe;
    int address;
};

// Fixtures numbered from 1 in the order of the rows, each row's at consecutive addresses.
LightingEngine::Rig patch(const std::vector<Row>& rows) {
    LightingEngine::Rig rig;
    int number = 0;
    for (const Row& row : rows) {
        const FixtureProfile::ModeDef* mode = row.profile.mode(row.mode);
        if (!mode || mode->name != row.mode) {
            std::fprintf(stderr, "the profile %s has no mode %s\n", qPrintable(row.profile.id), qPrintable(row.mode));
            std::exit(1);
        }
        rig.profiles[row.profile.id] = row.profile;
        int address = row.address;
        for (int i = 0; i < row.count; ++i) {
            PatchedFixture f;
            f.id = QUuid(uint(++number), 0xd3, 0x40, 0, 0, 0, 0, 0, 0, 0, 0);
            f.number = number;
            f.name = QStringLiteral("%1 %2").arg(row.profile.model).arg(i + 1);
            f.profileID = row.profile.id;
            f.mode = row.mode;
            f.universe = row.universe;
            f.address = address;
            address += int(row.profile.mode(row.mode)->channels.size());
            rig.fixtures.push_back(f);
        }
    }
    return rig;
}

// The demo's patch: the same profiles, modes and addresses as the demo show.
LightingEngine::Rig demoRig() {
    return patch({
        {builtInRGBWPar(), QStringLiteral("7ch D RGBW S M"), 6, 1, 1},
        {builtInMovingWash(), QStringLiteral("12ch"), 4, 1, 101},
        {builtInMovingSpot(), QStringLiteral("13ch"), 2, 1, 201},
        {builtInRGBAWUVPar(), QStringLiteral("8ch D RGBWA+UV S"), 4, 1, 301},
        {builtInPixelBar12(), QStringLiteral("36ch · Red Green Blue"), 2, 1, 401},
        {builtInDimmer(), QStringLiteral("1ch"), 8, 2, 1},
        {builtInDimmer(), QStringLiteral("1ch"), 6, 2, 9},
        {builtInHazer4D(), QStringLiteral("2ch"), 1, 1, 481},
        {builtInHazer1DX(), QStringLiteral("1ch"), 1, 1, 483},
    });
}

LightingEngine::Rig smallRig() { return patch({{builtInRGBWPar(), QStringLiteral("7ch D RGBW S M"), 5, 1, 1}}); }

// Everything lit in colour, the heads circling and the bars chasing (where the rig has them), so
// every frame of the demo rig renders anew.
LookState demoLook(const LightingEngine::Rig& rig) {
    LookState look;
    std::vector<QUuid> heads, bars;
    for (const PatchedFixture& f : rig.fixtures) {
        FixtureState s;
        s.intensity = 0.7;
        s.color = {1, 0.85, 0.7};
        if (f.profileID == builtInMovingWash().id || f.profileID == builtInMovingSpot().id) {
            s.color = {0.8, 0.1, 1};
            s.tilt = 30;
            heads.push_back(f.id);
        } else if (f.profileID == builtInPixelBar12().id) {
            s.intensity = 0.9;
            bars.push_back(f.id);
        } else if (f.profileID == builtInHazer4D().id || f.profileID == builtInHazer1DX().id) {
            s.intensity = 0;
        }
        look.states[f.id] = s;
    }
    const auto effect = [](uint n, LightEffect::Kind kind, std::vector<QUuid> ids, double depth) {
        LightEffect e;
        e.id = QUuid(n, 0xd3, 0x41, 0, 0, 0, 0, 0, 0, 0, 0);
        e.kind = kind;
        e.fixtureIDs = std::move(ids);
        e.beats = 4;
        e.spread = 1;
        e.depth = depth;
        e.enabled = true;
        e.colors = {{1, 0, 0.5}, {1, 0.5, 0}, {0, 1, 1}};
        return e;
    };
    LightEffect rainbow = effect(2, LightEffect::Kind::rainbow, bars, 1);
    rainbow.pixels = true;
    if (!heads.empty()) look.effects.push_back(effect(1, LightEffect::Kind::circle, heads, 20));
    if (!bars.empty()) look.effects.push_back(rainbow);
    return look;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);

    // Signals are taken by sigtimedwait below, never by a handler on some other thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    SystemUptimeClock clock;
    LightingEngine engine(120, clock, PosixNetwork::shared());
    const LightingEngine::Rig rig = options.small ? smallRig() : demoRig();
    {
        std::lock_guard guard(engine.lock);
        const double now = clock.uptime();
        engine.pushRig(rig, 0, now);
        engine.setLook(true, demoLook(rig), 0, now);
    }

    OutputSettings settings;
    settings.enabled = true;
    settings.frameRate = options.rate;
    settings.universes.clear();
    std::set<int> universes;
    for (const PatchedFixture& f : rig.fixtures) universes.insert(f.universe);
    for (int universe : universes) {
        UniverseRoute route(universe);
        route.artNet = true;
        route.sacn = false;
        if (options.to != QStringLiteral("broadcast")) route.artNetUnicast = options.to;
        settings.universes.push_back(route);
    }
    engine.start(settings);
    std::fprintf(stderr, "sending %zu fixtures on %zu universe(s) at %g Hz to %s for at most %g s\n",
                 rig.fixtures.size(), universes.size(), settings.effectiveFrameRate(), qPrintable(options.to),
                 options.seconds);

    timespec wait{};
    wait.tv_sec = time_t(options.seconds);
    wait.tv_nsec = long((options.seconds - double(wait.tv_sec)) * 1e9);
    while (true) {
        const int got = sigtimedwait(&stopSignals, nullptr, &wait);
        if (got >= 0 || errno == EAGAIN) break;  // a stop signal, or the time is up
    }
    engine.stop();
    return 0;
}
