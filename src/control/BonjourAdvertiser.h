#pragma once

#include <atomic>
#include <memory>

#include <QString>

namespace lumora {

// Publishes the control API as a `_lumora._tcp` service through the Avahi daemon. Where no daemon
// answers it says "not available", keeps trying on a growing back-off, and everything else runs on.
// Avahi's callbacks run on a thread of its own.
class BonjourAdvertiser {
public:
    enum class State { notAvailable, connecting, advertising };
    static constexpr const char* serviceType = "_lumora._tcp";

    // `name`: the service's name, the host's name unless given.
    explicit BonjourAdvertiser(quint16 port, QString name = {});
    ~BonjourAdvertiser();
    BonjourAdvertiser(const BonjourAdvertiser&) = delete;
    BonjourAdvertiser& operator=(const BonjourAdvertiser&) = delete;

    void start();
    State state() const { return state_.load(); }
    // "advertising", "connecting" or "not available".
    QString stateText() const;
    // The name published, after any renaming for a clash.
    QString name() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<State> state_{State::notAvailable};
};

}  // namespace lumora
