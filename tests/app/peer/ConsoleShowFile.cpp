// Writes and reads the show file the console end-to-end test opens:
//   console_show_file write FILE   one dimmer at universe 1 address 1, dark, output on
//   console_show_file read FILE    prints "intensity <the dimmer's level in the live look>"
#include <cstdio>
#include <cstring>

#include <QFile>
#include <QJsonDocument>

#include "model/ShowFile.h"

using namespace lumora;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (std::strcmp(argv[1], "write") == 0) {
        ShowFile show;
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
        show.fixtures = {f};
        show.live.states[f.id] = FixtureState{};
        show.output.enabled = true;
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(QJsonDocument(toJson(show).toObject()).toJson());
        return 0;
    }
    if (std::strcmp(argv[1], "read") == 0) {
        if (!file.open(QIODevice::ReadOnly)) return 1;
        const ShowFile show = readShow(file.readAll()).show;
        if (show.fixtures.empty()) return 1;
        const auto state = show.live.states.find(show.fixtures.front().id);
        std::printf("intensity %g\n", state == show.live.states.end() ? -1.0 : state->second.intensity);
        return 0;
    }
    return 2;
}
