/*
 * Measures DMX output at three depths: whole frames through DMXOutput into sockets that discard,
 * whole frames through the kernel, and single packets built or parsed in memory. The two
 * whole-frame runs use the same 64 universes and the same generator of levels, but differ in
 * network, queue and clock. The parsing runs each pass a builder and a parser to one template,
 * which makes its packets before timing starts. Sockets are opened before the first send, and in
 * the kernel run the opening, sending and stopping go through the output's queue.
 */
#include <benchmark/benchmark.h>

#include "dmx/ArtNet.h"
#include "dmx/DMXOutput.h"
#include "dmx/PosixNetwork.h"
#include "dmx/SACN.h"
#include "dmx/SerialQueue.h"
#include "support/ManualClock.h"
#include "support/ManualQueue.h"

using namespace lumora;

namespace {

constexpr int kUniverses = 64;

// Sockets that drop what they are given: the cost of building and handing over, not of the kernel.
class DiscardSocket : public UDPSocket {
public:
    std::optional<int> send(ByteView data, const QString&, uint16_t) override {
        // Makes the compiler treat the pointer as used; the bytes are neither read nor kept here.
        benchmark::DoNotOptimize(data.data());
        return std::nullopt;
    }
    void startReceiving(TaskQueue&, Handler) override {}
    void close() override {}
    bool isOpen() const override { return true; }
    uint16_t localPort() const override { return 0; }
    bool setMulticastInterface(const QString&) override { return true; }
    bool joinGroup(const QString&, const QString&) override { return true; }
};

class DiscardNetwork : public UDPNetwork {
public:
    std::unique_ptr<UDPSocket> open(uint16_t, bool, PortSharing) override { return std::make_unique<DiscardSocket>(); }
    std::vector<NetworkInterface> interfaces() override { return {{"eth0", "10.0.0.2", "255.0.0.0", QString("10.255.255.255")}}; }
};

// The system's sockets, but only loopback on offer: the output's polls and broadcasts stay on
// this machine.
class LoopbackNetwork : public UDPNetwork {
public:
    std::unique_ptr<UDPSocket> open(uint16_t port, bool broadcast, PortSharing sharing) override {
        return PosixNetwork::shared().open(port, broadcast, sharing);
    }
    std::vector<NetworkInterface> interfaces() override { return {{"lo", "127.0.0.1", "255.0.0.0", QString("127.255.255.255")}}; }
};

OutputSettings sixtyFourUniverses(const std::optional<QString>& unicast) {
    OutputSettings s;
    s.enabled = true;
    // Default routes are dropped first, so exactly 64 remain.
    s.universes.clear();
    for (int u = 1; u <= kUniverses; ++u) {
        UniverseRoute r(u);
        r.sacn = true;
        r.artNetUnicast = unicast;
        r.sacnUnicast = unicast;
        s.universes.push_back(r);
    }
    return s;
}

std::map<int, Bytes> frame(int step) {
    std::map<int, Bytes> universes;
    for (int u = 1; u <= kUniverses; ++u) {
        Bytes values(512);
        // The sum wraps at 256 and the stride is the universe's number, so no two universes look
        // alike: index 200 of universe 2 at step 1 is 401, stored as 145.
        for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i * u + step);
        universes[u] = std::move(values);
    }
    return universes;
}

void SendFrameToSubstituteSockets(benchmark::State& state) {
    ManualQueue queue;
    DiscardNetwork net;
    ManualClock clock(100);
    DMXOutput output(queue, net, clock);
    output.openSockets(sixtyFourUniverses(std::nullopt));
    const auto universes = frame(1);
    double t = 100;
    // Time moves on by 25 ms before each send, so the first one is at 100.025; the manual clock
    // itself stays at 100.
    for (auto _ : state) output.send(universes, t += 0.025);
    // Worked out, not counted: one packet of each protocol per universe makes 128 a frame.
    state.counters["packets"] = benchmark::Counter(double(state.iterations()) * 2 * kUniverses, benchmark::Counter::kIsRate);
}
BENCHMARK(SendFrameToSubstituteSockets);

// The engine's real road: on its queue, through the kernel, to a unicast target on loopback.
void SendFrameOverLoopback(benchmark::State& state) {
    SerialQueue queue("bench.engine");
    SystemUptimeClock clock;
    // Free ports, so nothing else on the machine is disturbed.
    const auto probe = [] { return PosixNetwork::shared().open(0, false, PortSharing::exclusive); };
    // Both probes are open at the same time, so the system cannot hand out one port twice.
    auto artProbe = probe();
    auto sacnProbe = probe();
    DMXPorts ports;
    ports.artNet = artProbe->localPort();
    ports.sacn = sacnProbe->localPort();
    // The probes hold their ports exclusively and have to be closed before the output opens
    // sockets on the same numbers.
    artProbe.reset();
    sacnProbe.reset();
    LoopbackNetwork network;
    auto output = std::make_unique<DMXOutput>(queue, network, clock, ports);
    queue.sync([&] { output->openSockets(sixtyFourUniverses(QString("127.0.0.1"))); });
    const auto universes = frame(2);
    // The timed part includes handing the task to the queue and waiting for it to finish.
    for (auto _ : state) queue.sync([&] { output->send(universes, clock.uptime()); });
    const auto status = output->status();
    // A recorded send error fails the run, so no rate is presented for packets that did not go
    // out. The status has to be read while the output still exists.
    if (status.lastError) state.SkipWithError(status.lastError->toStdString().c_str());
    // Stopping and destroying on the queue keeps both from overlapping a task that runs there. The
    // queue, network and clock are declared before the output and outlive it.
    queue.sync([&] {
        output->stop();
        output.reset();
    });
    state.counters["packets"] = benchmark::Counter(double(state.iterations()) * 2 * kUniverses, benchmark::Counter::kIsRate);
}
BENCHMARK(SendFrameOverLoopback)->Unit(benchmark::kMicrosecond);

void BuildArtDmx(benchmark::State& state) {
    const Bytes values = frame(3).at(1);
    uint8_t sequence = 0;
    // The sequence is one byte and wraps from 255 to 0 during the run.
    for (auto _ : state) benchmark::DoNotOptimize(ArtNet::makeArtDmx(values, 0x0123, ++sequence, 0));
}
BENCHMARK(BuildArtDmx);

void BuildSacn(benchmark::State& state) {
    const Bytes values = frame(3).at(1);
    const QUuid cid = QUuid::createUuid();
    const QString name = QStringLiteral("Lumora");
    uint8_t sequence = 0;
    for (auto _ : state) benchmark::DoNotOptimize(SACN::dataPacket(values, 7, ++sequence, cid, name, 100, 0));
}
BENCHMARK(BuildSacn);

// 10,000 packets of one kind, built once, parsed per iteration.
template <class Make, class Parse>
void parseTenThousand(benchmark::State& state, Make make, Parse parse) {
    // Every packet has a buffer of its own, so a pass walks through 10,000 of them and does not
    // parse one cached packet again and again.
    std::vector<Bytes> packets;
    for (int i = 0; i < 10000; ++i) packets.push_back(make(i));
    for (auto _ : state)
        for (const Bytes& p : packets) benchmark::DoNotOptimize(parse(p));
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

void ParseArtDmx(benchmark::State& state) {
    // Packet 300 carries address 300, while its levels and sequence are cut to a byte and become
    // 44. The mask limits the address to 15 bits and changes nothing below 10,000.
    parseTenThousand(
        state, [](int i) { return ArtNet::makeArtDmx(Bytes(512, uint8_t(i)), uint16_t(i & 0x7FFF), uint8_t(i), 0); },
        [](const Bytes& p) { return ArtNet::parseArtDmx(p); });
}
BENCHMARK(ParseArtDmx)->Unit(benchmark::kMicrosecond);

void ParseSacn(benchmark::State& state) {
    const QUuid cid = QUuid::createUuid();
    parseTenThousand(
        state, [&](int i) { return SACN::dataPacket(Bytes(512, uint8_t(i)), 1 + i % 64, uint8_t(i), cid, "Desk", 100, 0); },
        [](const Bytes& p) { return SACN::DataPacket::fromBytes(p); });
}
BENCHMARK(ParseSacn)->Unit(benchmark::kMicrosecond);

Bytes pollReply(int i) {
    Bytes b(239, 0);
    // Eight bytes from a seven-letter literal: the terminating zero is part of the identifier.
    std::copy_n("Art-Net", 8, b.begin());
    b[9] = 0x21;
    b[10] = 10;
    // The packet's number, high byte first, is all that tells the replies apart: 300 is stored as
    // 1 and 44.
    b[12] = uint8_t(i >> 8);
    b[13] = uint8_t(i);
    std::copy_n("Node", 4, b.begin() + 26);
    // Has to agree with the loop below, which fills one entry per port in each of two tables.
    b[173] = 4;
    for (int p = 0; p < 4; ++p) {
        b[174 + p] = 0x80;
        b[190 + p] = uint8_t(p);
    }
    return b;
}

void ParseArtPollReply(benchmark::State& state) {
    parseTenThousand(state, pollReply, [](const Bytes& p) { return ArtNet::parsePollReply(p); });
}
BENCHMARK(ParseArtPollReply)->Unit(benchmark::kMicrosecond);

void ParseArtTodData(benchmark::State& state) {
    parseTenThousand(
        state,
        [](int i) {
            Bytes b(28, 0);
            std::copy_n("Art-Net", 8, b.begin());
            b[9] = 0x81;
            b[23] = uint8_t(i);
            // The count has to match the UIDs appended next: 32 of six bytes each bring the packet
            // from 28 to 220 bytes.
            b[27] = 32;
            // Packet i takes the numbers from i * 32 on, so no UID occurs twice: packet 2 holds 64
            // to 95.
            for (uint32_t n = 0; n < 32; ++n) RDMUID{0x7A70, uint32_t(i) * 32 + n}.appendTo(b);
            return b;
        },
        [](const Bytes& p) { return ArtNet::parseTodData(p); });
}
BENCHMARK(ParseArtTodData)->Unit(benchmark::kMicrosecond);

void ParseArtRdm(benchmark::State& state) {
    parseTenThousand(
        state,
        [](int i) {
            RDMPacket p;
            p.destination = {0x7FF0, 1};
            // The source keeps the whole number, while the transaction and the data wrap at 256:
            // packet 300 has 44 in both.
            p.source = {0x7A70, uint32_t(i)};
            p.transaction = uint8_t(i);
            p.commandClass = 0x21;
            p.pid = 0x0060;
            p.data.assign(19, uint8_t(i));
            return ArtNet::makeArtRdm(p.encoded(), 1);
        },
        [](const Bytes& p) { return ArtNet::parseArtRdm(p); });
}
BENCHMARK(ParseArtRdm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
