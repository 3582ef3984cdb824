// A bare timer thread beside a measured program (scripts/frame-timing --probe): it sleeps to the
// next tick of a fixed period at the engine's real-time priority, as the engine's thread does, and
// notes how late each wake-up came. Wake-ups late while nothing of ours ran show what the machine
// itself (a busy host, a paused virtual processor) does to any timer.
//
//   run_TimerProbe [--period-ms P] [--seconds N] [--priority PRIO] [--late FILE] [--over-ms M]
//
// Prints one line: wake-ups, median, p99 and largest lateness (ms), and how many were over M ms
// late (1 unless told). With --late, FILE gets one line per wake-up over M/2 ms late: the wall
// clock (seconds since the epoch, as packet captures stamp) when it woke, and how late (ms).
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

double seconds(const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) / 1e9; }

timespec plus(timespec t, long nanoseconds) {
    t.tv_nsec += nanoseconds;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    return t;
}

[[noreturn]] void probeUsage(const char* why) {
    std::fprintf(stderr, "run_TimerProbe: %s\n", why);
    std::exit(2);
}

double number(int argc, char** argv, int& i, double low, double high) {
    if (i + 1 >= argc) probeUsage("an option lacks its value");
    char* end = nullptr;
    const double v = std::strtod(argv[++i], &end);
    if (end == argv[i] || *end != '\0' || !(v >= low && v <= high)) probeUsage("a value is out of range");
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    double periodMs = 2, runSeconds = 30, overMs = 1;
    int priority = 10;
    std::string lateFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--period-ms") periodMs = number(argc, argv, i, 0.1, 1000);
        else if (a == "--seconds") runSeconds = number(argc, argv, i, 0.1, 3600);
        else if (a == "--priority") priority = int(number(argc, argv, i, 1, 99));
        else if (a == "--over-ms") overMs = number(argc, argv, i, 0.01, 1000);
        else if (a == "--late" && i + 1 < argc) lateFile = argv[++i];
        else probeUsage("unknown option");
    }

    // The same footing as the engine's thread: real-time where allowed, no timer slack.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    sched_param p{};
    p.sched_priority = priority;
    const bool realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;

    const long period = long(periodMs * 1e6);
    const size_t ticks = size_t(runSeconds * 1000 / periodMs);
    std::vector<double> late;
    late.reserve(ticks);
    std::vector<std::pair<double, double>> noted;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (size_t k = 0; k < ticks; ++k) {
        due = plus(due, period);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
        }
        timespec now{}, wall{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        clock_gettime(CLOCK_REALTIME, &wall);
        const double ms = (seconds(now) - seconds(due)) * 1000;
        late.push_back(ms);
        if (ms > overMs / 2) noted.emplace_back(seconds(wall), ms);
        // Ticks missed while it slept are skipped, as the engine skips frames, not counted as late.
        if (ms > periodMs) due = now;
    }

    if (!lateFile.empty()) {
        FILE* out = std::fopen(lateFile.c_str(), "w");
        if (!out) probeUsage("cannot write the --late file");
        for (const auto& [wall, ms] : noted) std::fprintf(out, "%.6f %.4f\n", wall, ms);
        std::fclose(out);
    }
    const size_t over = size_t(std::count_if(late.begin(), late.end(), [&](double ms) { return ms > overMs; }));
    std::sort(late.begin(), late.end());
    const auto at = [&](double q) { return late.empty() ? 0.0 : late[std::min(late.size() - 1, size_t(q * double(late.size())))]; };
    std::printf("probe (%s, every %.3g ms): wake-ups %zu  median %.4f ms  p99 %.4f ms  max %.3f ms  over %.3g ms late %zu\n",
                realtime ? "fifo" : "normal", periodMs, late.size(), at(0.5), at(0.99), late.empty() ? 0.0 : late.back(),
                overMs, over);
    return 0;
}
