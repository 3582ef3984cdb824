// The engine's whole cost on its own thread at 44 frames a second: the show-sized rig rendered and
// sent, each of its 64 universes as ArtDmx by broadcast and as sACN by unicast, through the
// system's sockets; and the largest desks' 4,000 fixtures on 128 universes. Traffic stays on this machine: the only interface the output sees is loopback
// (broadcast 127.255.255.255), so broadcasts come back to the console's own Art-Net socket as they
// do on a lighting network. CPU time is read from the threads' own clocks, kernel time included.
//
// The system's loopback takes a send that the kernel would cut into datagrams whole, where a
// network card without segmentation offload gets the datagrams, and the sender pays for cutting
// them (0.06–0.12 ms a frame here). So the program runs in a network namespace of its own whose
// loopback takes one segment at most, as scripts/wire-capture does: as root, or as an ordinary
// user where the system allows user namespaces. `--host-loopback` measures on the system's own
// loopback instead, which flatters the figure; the context line "loopback" says which ran.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "GeneratedRig.h"
#include "dmx/PosixNetwork.h"
#include "dmx/UptimeClock.h"

using namespace lumora;

namespace {

// The system's sockets and its interface lookups (their cost is part of the road), but only
// loopback is offered, so nothing leaves the machine.
class LoopbackOnly : public UDPNetwork {
public:
    std::unique_ptr<UDPSocket> open(uint16_t port, bool broadcast, PortSharing sharing) override {
        return PosixNetwork::shared().open(port, broadcast, sharing);
    }
    std::vector<NetworkInterface> interfaces() override {
        benchmark::DoNotOptimize(PosixNetwork::shared().interfaces());
        return {{"lo", "127.0.0.1", "255.0.0.0", QString("127.255.255.255")}};
    }
    // Where the output can ask whether interfaces changed, the system answers.
    uint64_t interfacesGeneration() { return PosixNetwork::shared().interfacesGeneration(); }
};

double threadSeconds(pthread_t thread) {
    clockid_t id{};
    if (pthread_getcpuclockid(thread, &id) != 0) return 0;
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// CPU seconds of this process's threads with the given name (from the scheduler's own count).
double namedThreadsSeconds(const std::string& name) {
    double total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string n;
        std::getline(comm, n);
        if (n != name) continue;
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        stat >> ns;
        total += ns * 1e-9;
    }
    return total;
}

uint16_t freePort() {
    return PosixNetwork::shared().open(0, false, PortSharing::exclusive)->localPort();
}

void EngineThreadAt44Hz(benchmark::State& run) {
    constexpr size_t kFrames = 176;  // four seconds
    // Argument 2: the fixtures, 2,000 on 64 universes or 4,000 on 128.
    const uint fixtures = uint(run.range(1));
    const int universes = fixtures == 4000 ? 128 : 64;
    const bench::GeneratedShow show = bench::generatedShow(false, fixtures);
    SystemUptimeClock clock;
    LoopbackOnly network;
    // A port nobody reads takes the sACN; the Art-Net socket's own port takes the broadcasts.
    auto sink = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    DMXPorts ports;
    ports.artNet = freePort();
    ports.sacn = freePort();
    ports.sacnDestination = sink->localPort();
    LightingEngine engine(120, clock, network, ports);
    // Argument 1: 0, no fixtures, so the cost is the wire's alone (the universes dark). 1: the
    // cross-fade runs throughout; 2: it finished long ago, and only the effects move.
    if (run.range(0)) bench::takeShow(engine, show, false, clock.uptime() - (run.range(0) == 2 ? 100 : 0));
    OutputSettings settings;
    settings.enabled = true;
    settings.frameRate = 44;
    settings.universes.clear();
    for (int u = 1; u <= universes; ++u) {
        UniverseRoute r(u);
        r.artNetAddress = u - 1;
        r.sacn = true;
        r.sacnUniverse = u;
        r.sacnUnicast = QString("127.0.0.1");
        settings.universes.push_back(r);
    }
    pthread_t engineThread{};
    engine.queue().sync([&] { engineThread = pthread_self(); });

    for (auto _ : run) {
        std::mutex m;
        std::condition_variable done;
        std::vector<double> lateness;
        lateness.reserve(kFrames + 8);
        engine.queue().setFireObserver([&](EngineQueue::Clock::time_point deadline, EngineQueue::Clock::time_point started) {
            std::lock_guard guard(m);
            if (lateness.size() >= kFrames) return;
            lateness.push_back(std::abs(std::chrono::duration<double, std::milli>(started - deadline).count()));
            if (lateness.size() == 8 || lateness.size() == kFrames) done.notify_one();
        });
        // The first frames warm the render plans and the sockets; measured from the eighth on.
        engine.start(settings);
        {
            std::unique_lock lock(m);
            done.wait(lock, [&] { return lateness.size() >= 8; });
        }
        const double engineBefore = threadSeconds(engineThread);
        const double socketsBefore = namedThreadsSeconds("lumora.sockets");
        size_t first = 0;
        {
            std::lock_guard guard(m);
            first = lateness.size();
        }
        {
            std::unique_lock lock(m);
            done.wait(lock, [&] { return lateness.size() >= kFrames; });
        }
        const double engineCpu = threadSeconds(engineThread) - engineBefore;
        const double socketsCpu = namedThreadsSeconds("lumora.sockets") - socketsBefore;
        engine.stop();
        engine.queue().setFireObserver(nullptr);
        const double frames = double(kFrames - first);
        std::sort(lateness.begin(), lateness.end());
        run.counters["engine_ms_per_frame"] = engineCpu * 1000 / frames;
        run.counters["sockets_ms_per_frame"] = socketsCpu * 1000 / frames;
        run.counters["late_p99_ms"] = lateness[size_t(0.99 * double(lateness.size() - 1))];
        const auto status = engine.output().status();
        run.counters["packets_sent"] = double(status.packetsSent);
        if (status.lastError) run.SkipWithError(status.lastError->toStdString().c_str());
    }
}

}  // namespace

BENCHMARK(EngineThreadAt44Hz)
    ->ArgNames({"moving", "fixtures"})
    ->ArgsProduct({{1, 2, 0}, {2000, 4000}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

namespace {

bool writeProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// Moves this (still single-threaded) process into a network namespace of its own with loopback up
// and cutting every send into datagrams; the reason when it cannot.
std::string enterCuttingLoopback() {
    if (::unshare(CLONE_NEWNET) != 0) {
        if (errno != EPERM) return std::strerror(errno);
        // An ordinary user: a user namespace of its own, in which it is root, holds the network one.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return std::string("no network namespace for an ordinary user here (") + std::strerror(errno) + ")";
        if (!writeProcFile("/proc/self/setgroups", "deny") || !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "the user namespace could not be mapped";
    }
    if (std::system("ip link set dev lo up && ip link set dev lo gso_max_segs 1") != 0)
        return "ip could not set up the namespace's loopback";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    bool hostLoopback = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--host-loopback") == 0) {
            hostLoopback = true;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    if (hostLoopback) {
        benchmark::AddCustomContext("loopback", "the system's own: segmented sends pass whole (flatters the figure)");
    } else if (const std::string why = enterCuttingLoopback(); !why.empty()) {
        std::fprintf(stderr, "bench_EngineWireBench: %s; run it as root, or with --host-loopback for the flattering figure\n",
                     why.c_str());
        return 1;
    } else {
        benchmark::AddCustomContext("loopback", "a namespace's own, gso_max_segs 1: the kernel cuts every send into datagrams");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
