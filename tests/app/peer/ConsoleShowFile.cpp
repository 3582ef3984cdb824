// Writes and reads the show file the console end-to-end test opens:
//   console_show_file write FILE   one dimmer at universe 1 address 1, dark, output on
//   console_show_file write-wall FILE   the same with a 16:9 backdrop canvas "wall" (area "left", square)
//   console_show_file read FILE    prints "intensity <the dimmer's level in the live look>"
#include <cstdio>
#include <cstring>

#include <QFile>
#include <QJsonDocument>

#include "model/show/ShowFile.h"
#include "support/SampleShow.h"

using namespace lumora;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QFile file(QString::fromLocal8Bit(argv[2]));
    const bool wall = std::strcmp(argv[1], "write-wall") == 0;
    if (wall || std::strcmp(argv[1], "write") == 0) {
        ShowFile show;
        const QUuid houseID = test::addHouseDimmer(show);
        show.live.states[houseID] = FixtureState{};
        show.output.enabled = true;
        if (wall) {
            ScreenCanvas canvas;
            canvas.id = "wall";
            canvas.name = "Wall";
            canvas.backdrop = true;
            canvas.size = ScreenSize{1920, 1080};
            ScreenArea left;
            left.id = "left";
            left.name = "Left";
            left.rect = {0, 0, 1080, 1080};
            canvas.areas = {left};
            show.screens.canvases = {canvas};
        }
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
