// Sends one of each packet the console puts on the wire, through the real output and sockets, so a
// peer (Wireshark's dissectors) can check them: three frames of ArtDmx on three routes and sACN on two, the
// ArtPoll of the first frame, two ArtRdm requests, and the sACN stream ends.
//   dmx_wire_samples NODE-IP
#include <cstdio>

#include <QString>

#include "dmx/ArtNet.h"
#include "dmx/DMXOutput.h"
#include "dmx/PosixNetwork.h"
#include "dmx/RDMPacket.h"
#include "dmx/SerialQueue.h"
#include "support/ManualClock.h"

using namespace lumora;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dmx_wire_samples NODE-IP\n");
        return 2;
    }
    const QString node = QString::fromLocal8Bit(argv[1]);

    OutputSettings settings;
    settings.enabled = true;
    settings.sourceName = QStringLiteral("Lumora \u2014 Hauptb\u00FChne \u2713");
    settings.cid = QUuid::fromString(QStringLiteral("{6f1c0b9e-4c1e-4a55-9d0b-9e3c1a2b3c4d}"));
    UniverseRoute first(1);
    first.artNetAddress = 0x0123;
    first.artNetUnicast = node;
    first.sacn = true;
    first.sacnUniverse = 7;
    first.sacnPriority = 150;
    UniverseRoute second(2);
    second.artNetAddress = 0x0005;
    second.sacn = true;
    second.sacnUniverse = 300;
    second.sacnUnicast = node;
    second.sacnPriority = 0;
    // A shorter one to the same broadcast address right after the second: the two may leave as one
    // send that the system cuts.
    UniverseRoute third(3);
    third.artNetAddress = 0x0006;
    settings.universes = {first, second, third};

    SerialQueue queue("wire-samples");
    ManualClock clock(10);
    DMXOutput output(queue, PosixNetwork::shared(), clock);
    std::optional<QString> error;
    queue.sync([&] {
        output.openSockets(settings);
        for (int frame = 0; frame < 3; ++frame) {
            Bytes one(512), two(100), three(60);
            for (size_t i = 0; i < one.size(); ++i) one[i] = uint8_t(i + frame);
            for (size_t i = 0; i < two.size(); ++i) two[i] = uint8_t(255 - i);
            for (size_t i = 0; i < three.size(); ++i) three[i] = uint8_t(7 * i + frame);
            output.send({{1, one}, {2, two}, {3, three}}, clock.uptime());
            clock.advance(0.025);
        }

        RDMPacket get;
        get.destination = {0x0102, 0x0A0B0C0D};
        get.source = {0x7FF0, 0x2A};
        get.transaction = 5;
        get.portOrResponse = 1;
        get.commandClass = uint8_t(RDM::CommandClass::get);
        get.pid = uint16_t(RDM::PID::deviceInfo);
        output.sendArtNet(ArtNet::makeArtRdm(get.encoded(), 0x0123), node);

        RDMPacket set = get;
        set.transaction = 6;
        set.commandClass = uint8_t(RDM::CommandClass::set);
        set.pid = uint16_t(RDM::PID::deviceLabel);
        set.data = {'S', 'p', 'o', 't', ' ', '1'};
        output.sendArtNet(ArtNet::makeArtRdm(set.encoded(), 0x0123), node);

        error = output.status().lastError;
        output.stop();
    });
    if (error) {
        std::fprintf(stderr, "dmx_wire_samples: %s\n", error->toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
