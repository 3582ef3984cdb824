#include "control/BonjourAdvertiser.h"

#include <algorithm>
#include <mutex>
#include <string>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>
#include <avahi-common/timeval.h>

#include <QHostInfo>

#include "control/ControlLog.h"

namespace lumora {

namespace {
constexpr int firstRetrySeconds = 2;
constexpr int longestRetrySeconds = 60;
}  // namespace

struct BonjourAdvertiser::Impl {
    BonjourAdvertiser& owner;
    quint16 port;
    std::string name;
    mutable std::mutex nameLock;  // the name is renamed on Avahi's thread and read on any
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;
    AvahiTimeout* retry = nullptr;
    int backoff = firstRetrySeconds;
    bool saidUnavailable = false;

    Impl(BonjourAdvertiser& o, quint16 p, std::string n) : owner(o), port(p), name(std::move(n)) {}

    const AvahiPoll* api() const { return avahi_threaded_poll_get(poll); }

    // On Avahi's thread (or before it runs).
    void connect() {
        int error = 0;
        client = avahi_client_new(api(), AVAHI_CLIENT_NO_FAIL, &Impl::clientChanged, this, &error);
        if (!client) unavailable(avahi_strerror(error));
    }

    void unavailable(const char* why) {
        owner.state_ = State::notAvailable;
        if (!saidUnavailable) qCInfo(lcControl, "Bonjour advertising not available: %s", why);
        saidUnavailable = true;
        // Back off: a timer, never a busy loop, while no daemon answers.
        timeval when;
        avahi_elapse_time(&when, unsigned(backoff) * 1000, 0);
        backoff = std::min(backoff * 2, longestRetrySeconds);
        if (retry) api()->timeout_update(retry, &when);
        else retry = api()->timeout_new(api(), &when, &Impl::retryDue, this);
    }

    static void retryDue(AvahiTimeout*, void* context) {
        auto* self = static_cast<Impl*>(context);
        self->dropClient();
        self->connect();
    }

    void dropClient() {
        group = nullptr;  // freed with its client
        if (client) avahi_client_free(client);
        client = nullptr;
    }

    static void clientChanged(AvahiClient* c, AvahiClientState state, void* context) {
        auto* self = static_cast<Impl*>(context);
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            self->publish(c);
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host's own name is being settled; publish again once it runs.
            if (self->group) avahi_entry_group_reset(self->group);
            self->owner.state_ = State::connecting;
            break;
        case AVAHI_CLIENT_CONNECTING:
            self->owner.state_ = State::notAvailable;
            if (!self->saidUnavailable) qCInfo(lcControl, "Bonjour advertising not available: no Avahi daemon yet");
            self->saidUnavailable = true;
            break;
        case AVAHI_CLIENT_FAILURE:
            // The client cannot be freed inside its own callback: a fresh one comes from the timer.
            self->unavailable(avahi_strerror(avahi_client_errno(c)));
            break;
        }
    }

    void publish(AvahiClient* c) {
        if (!group) group = avahi_entry_group_new(c, &Impl::groupChanged, this);
        if (!group) return unavailable(avahi_strerror(avahi_client_errno(c)));
        if (!avahi_entry_group_is_empty(group)) return;
        std::string current;
        {
            std::lock_guard lock(nameLock);
            current = name;
        }
        int error = avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), current.c_str(),
                                                  serviceType, nullptr, nullptr, port, nullptr);
        if (error == AVAHI_ERR_COLLISION) return rename();
        if (error >= 0) error = avahi_entry_group_commit(group);
        if (error < 0) return unavailable(avahi_strerror(error));
        owner.state_ = State::connecting;
    }

    void rename() {
        {
            std::lock_guard lock(nameLock);
            char* other = avahi_alternative_service_name(name.c_str());
            name = other;
            avahi_free(other);
        }
        if (group) avahi_entry_group_reset(group);
        if (client) publish(client);
    }

    static void groupChanged(AvahiEntryGroup* g, AvahiEntryGroupState state, void* context) {
        auto* self = static_cast<Impl*>(context);
        self->group = g;
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            self->owner.state_ = State::advertising;
            self->backoff = firstRetrySeconds;
            self->saidUnavailable = false;
            qCInfo(lcControl, "Bonjour: advertising %s", self->name.c_str());
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            self->rename();
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            self->unavailable(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(g))));
            break;
        default:
            break;
        }
    }
};

BonjourAdvertiser::BonjourAdvertiser(quint16 port, QString name) {
    if (name.isEmpty()) name = QHostInfo::localHostName();
    // A DNS-SD instance name holds at most 63 bytes; cut by characters, never inside one.
    while (name.toUtf8().size() > 63) name.chop(1);
    impl_ = std::make_unique<Impl>(*this, port, name.toStdString());
}

BonjourAdvertiser::~BonjourAdvertiser() {
    if (!impl_->poll) return;
    avahi_threaded_poll_stop(impl_->poll);
    if (impl_->retry) avahi_threaded_poll_get(impl_->poll)->timeout_free(impl_->retry);
    impl_->dropClient();
    avahi_threaded_poll_free(impl_->poll);
}

void BonjourAdvertiser::start() {
    if (impl_->poll) return;
    impl_->poll = avahi_threaded_poll_new();
    if (!impl_->poll) {
        qCWarning(lcControl, "Bonjour advertising not available: no poll");
        return;
    }
    // Before the thread runs nothing else touches the client.
    impl_->connect();
    avahi_threaded_poll_start(impl_->poll);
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
