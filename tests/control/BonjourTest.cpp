#include <gtest/gtest.h>

#include <QByteArray>

#include "control/BonjourAdvertiser.h"

namespace lumora::test {
namespace {

// Points the D-Bus system bus at a socket no daemon holds, for the test's length.
struct NoSystemBus {
    NoSystemBus() : saved(qgetenv("DBUS_SYSTEM_BUS_ADDRESS")) {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/lumora-test-bus");
    }
    ~NoSystemBus() {
        if (saved.isEmpty()) qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        else qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
    }
    QByteArray saved;
};

TEST(Bonjour, WithoutADaemonSaysNotAvailableAndStopsCleanly) {
    NoSystemBus noBus;
    BonjourAdvertiser bonjour(51770, QStringLiteral("Lumora test"));
    EXPECT_EQ(bonjour.stateText(), "not available");
    bonjour.start();
    EXPECT_EQ(bonjour.state(), BonjourAdvertiser::State::notAvailable);
    EXPECT_EQ(bonjour.stateText(), "not available");
    EXPECT_EQ(bonjour.name(), "Lumora test");
}

TEST(Bonjour, ALongNameIsCutByCharactersToSixtyThreeBytes) {
    const QString name = QString(40, QChar(0x00e9));  // two bytes each in UTF-8
    BonjourAdvertiser bonjour(51770, name);
    EXPECT_EQ(bonjour.name(), QString(31, QChar(0x00e9)));
}

}  // namespace
}  // namespace lumora::test
