/*
 * Registers the control port with Avahi and keeps the registration alive through name clashes and
 * daemon restarts. The keeper supplies the client and reports its state; once the client runs, an
 * entry group is filled and committed, and the group's own callback confirms that the service is
 * established. A clash at either stage picks another name and publishes again. The callbacks and
 * the callers of the public methods share the atomic state and the name, which has a lock.
 */
#include "control/BonjourAdvertiser.h"

#include <algorithm>
#include <mutex>
#include <string>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include <QHostInfo>

#include "control/ControlLog.h"
#include "store/AvahiClientKeeper.h"

namespace lumora {

// The keeper is declared last so that the fields its hooks use are built before it and destroyed
// after it.
struct BonjourAdvertiser::Impl {
    BonjourAdvertiser& owner;
    quint16 port;
    std::string name;
    mutable std::mutex nameLock;  // the name is renamed on Avahi's thread and read on any
    AvahiEntryGroup* group = nullptr;
    AvahiClientKeeper keeper;

    Impl(BonjourAdvertiser& o, quint16 p, std::string n)
        : owner(o), port(p), name(std::move(n)), keeper(AvahiClientKeeper::Hooks{
                                                       [this](AvahiClient* c, AvahiClientState s) { clientChanged(c, s); },
                                                       [this](const char* why, bool first) {
                                                           owner.state_ = State::notAvailable;
                                                           // The state is set on each report, but only the
                                                           // first is logged, so repeated attempts don't fill
                                                           // the log.
                                                           if (first) qCInfo(lcControl, "Bonjour advertising not available: %s", why);
                                                       },
                                                       [this] { group = nullptr; },  // freed with its client
                                                   }) {}

    void unavailable(const char* why) { keeper.failed(why); }

    // Resetting the group empties it, which lets publish fill it again on the next RUNNING;
    // without that, publish would take the old entries as current and return.
    void clientChanged(AvahiClient* c, AvahiClientState state) {
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            publish(c);
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host's own name is being settled; publish again once it runs.
            if (group) avahi_entry_group_reset(group);
            owner.state_ = State::connecting;
            break;
        case AVAHI_CLIENT_CONNECTING:
            keeper.waiting("no Avahi daemon yet");
            break;
        case AVAHI_CLIENT_FAILURE:
            // The client cannot be freed inside its own callback: a fresh one comes from the timer.
            unavailable(avahi_strerror(avahi_client_errno(c)));
            break;
        }
    }

    // Can be called repeatedly for one client: an existing group is reused, and one that already
    // holds the service is left alone.
    void publish(AvahiClient* c) {
        if (!group) group = avahi_entry_group_new(c, &Impl::groupChanged, this);
        if (!group) return unavailable(avahi_strerror(avahi_client_errno(c)));
        if (!avahi_entry_group_is_empty(group)) return;
        std::string current;
        {
            std::lock_guard lock(nameLock);
            // Copied so the lock is released before the Avahi calls; rename takes the same
            // non-recursive mutex and would deadlock if it were still held.
            current = name;
        }
        int error = avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), current.c_str(),
                                                  serviceType, nullptr, nullptr, port, nullptr);
        // A clash known to the local daemon shows up here at once; one with another host is
        // reported later through groupChanged.
        if (error == AVAHI_ERR_COLLISION) return rename();
        if (error >= 0) error = avahi_entry_group_commit(group);
        if (error < 0) return unavailable(avahi_strerror(error));
        // A successful commit only starts the registration; ESTABLISHED turns this into
        // advertising.
        owner.state_ = State::connecting;
    }

    // Avahi derives the next name from the current one, such as "Stage" to "Stage #2" and then
    // "Stage #3". The string it returns is Avahi's allocation and goes back through avahi_free.
    // The reset must precede publish, which does nothing with a group that isn't empty.
    void rename() {
        {
            std::lock_guard lock(nameLock);
            char* other = avahi_alternative_service_name(name.c_str());
            name = other;
            avahi_free(other);
        }
        if (group) avahi_entry_group_reset(group);
        if (keeper.client()) publish(keeper.client());
    }

    static void groupChanged(AvahiEntryGroup* g, AvahiEntryGroupState state, void* context) {
        auto* self = static_cast<Impl*>(context);
        // This callback can run before avahi_entry_group_new has returned, when publish hasn't
        // assigned the group yet.
        self->group = g;
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            self->owner.state_ = State::advertising;
            self->keeper.running();
            qCInfo(lcControl, "Bonjour: advertising %s", self->name.c_str());
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            self->rename();
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            self->unavailable(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(g))));
            break;
        // Uncommitted and registering groups leave the state as it is.
        default:
            break;
        }
    }
};

// An empty name falls back to the host's. The limit applies to UTF-8 bytes: 40 two-byte letters
// make 80 bytes and are cut to 31, which take 62.
BonjourAdvertiser::BonjourAdvertiser(quint16 port, QString name) {
    if (name.isEmpty()) name = QHostInfo::localHostName();
    // A DNS-SD instance name holds at most 63 bytes; cut by characters, never inside one.
    while (name.toUtf8().size() > 63) name.chop(1);
    impl_ = std::make_unique<Impl>(*this, port, name.toStdString());
}

// Stopped while all members still exist: state_ is declared after impl_ and would be destroyed
// first, though the hooks write to it.
BonjourAdvertiser::~BonjourAdvertiser() { impl_->keeper.stop(); }

void BonjourAdvertiser::start() {
    // On failure the state simply stays at its initial notAvailable.
    if (!impl_->keeper.start()) qCWarning(lcControl, "Bonjour advertising not available: no poll");
}

QString BonjourAdvertiser::stateText() const {
    switch (state()) {
    case State::advertising: return QStringLiteral("advertising");
    case State::connecting: return QStringLiteral("connecting");
    case State::notAvailable: break;
    }
    return QStringLiteral("not available");
}

QString BonjourAdvertiser::name() const {
    std::lock_guard lock(impl_->nameLock);
    return QString::fromStdString(impl_->name);
}

}  // namespace lumora
