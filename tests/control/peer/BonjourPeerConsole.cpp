// Publishes the control API's Bonjour service on the given port until the peer has looked, then
// leaves. Prints the state it reached: "advertising NAME", or "not available".
#include <chrono>
#include <cstdio>
#include <thread>

#include <QCoreApplication>

#include "control/BonjourAdvertiser.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? quint16(QString::fromLocal8Bit(argv[1]).toUShort()) : 51770;
    const int holdSeconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 6;
    lumora::BonjourAdvertiser bonjour(port);
    bonjour.start();
    // Bounded: ten seconds to be published.
    for (int i = 0; i < 100 && bonjour.state() != lumora::BonjourAdvertiser::State::advertising; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("%s %s\n", qPrintable(bonjour.stateText()), qPrintable(bonjour.name()));
    std::fflush(stdout);
    if (bonjour.state() != lumora::BonjourAdvertiser::State::advertising) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(holdSeconds));
    return 0;
}
