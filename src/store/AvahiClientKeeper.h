#pragma once

#include <algorithm>
#include <functional>

#include <avahi-client/client.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <avahi-common/timeval.h>

// Header only: the areas that talk to Avahi (Bonjour advertising, browsing for screens apps) link
// its client library themselves.
namespace lumora {

// One Avahi client on a poll thread of its own. A client that fails is freed and made afresh from a
// timer whose wait doubles from 2 s to 60 s, never in a busy loop, and starts at 2 s again once a
// client runs. The hooks run on Avahi's thread (or in start(), before that thread runs).
class AvahiClientKeeper {
public:
    struct Hooks {
        // Every state of the current client.
        std::function<void(AvahiClient*, AvahiClientState)> changed;
        // No daemon, or the client failed; `first`: the first time since a client last ran.
        std::function<void(const char* why, bool first)> unavailable;
        // The client is about to be freed: what was made from it goes with it.
        std::function<void()> dropping;
    };
    static constexpr int firstRetrySeconds = 2;
    static constexpr int longestRetrySeconds = 60;

    explicit AvahiClientKeeper(Hooks hooks) : hooks(std::move(hooks)) {}
    ~AvahiClientKeeper() { stop(); }
    AvahiClientKeeper(const AvahiClientKeeper&) = delete;
    AvahiClientKeeper& operator=(const AvahiClientKeeper&) = delete;

    // False when no poll could be made.
    bool start() {
        if (poll_) return true;
        poll_ = avahi_threaded_poll_new();
        if (!poll_) return false;
        connect();  // before the thread runs, nothing else touches the client
        avahi_threaded_poll_start(poll_);
        return true;
    }

    void stop() {
        if (!poll_) return;
        avahi_threaded_poll_stop(poll_);
        if (retry) api()->timeout_free(retry);
        retry = nullptr;
        dropClient();
        avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
    }

    AvahiThreadedPoll* poll() const { return poll_; }
    AvahiClient* client() const { return client_; }

    // From a hook: the client failed at something (a browser or a group it made); retried later.
    void failed(const char* why) {
        if (hooks.unavailable) hooks.unavailable(why, !saidUnavailable);
        saidUnavailable = true;
        timeval when;
        avahi_elapse_time(&when, unsigned(backoff) * 1000, 0);
        backoff = std::min(backoff * 2, longestRetrySeconds);
        if (retry) api()->timeout_update(retry, &when);
        else retry = api()->timeout_new(api(), &when, &AvahiClientKeeper::retryDue, this);
    }

    // From a hook: what the client was for works; the next failure waits the shortest time again.
    void running() {
        backoff = firstRetrySeconds;
        saidUnavailable = false;
    }

    // From a hook: no daemon yet (the client waits for one by itself); reported once.
    void waiting(const char* why) {
        if (hooks.unavailable) hooks.unavailable(why, !saidUnavailable);
        saidUnavailable = true;
    }

private:
    const AvahiPoll* api() const { return avahi_threaded_poll_get(poll_); }

    void connect() {
        int error = 0;
        AvahiClient* made = avahi_client_new(api(), AVAHI_CLIENT_NO_FAIL, &AvahiClientKeeper::clientChanged, this, &error);
        if (made) client_ = made;
        else failed(avahi_strerror(error));
    }

    void dropClient() {
        if (client_ && hooks.dropping) hooks.dropping();
        if (client_) avahi_client_free(client_);
        client_ = nullptr;
    }

    static void retryDue(AvahiTimeout*, void* context) {
        auto* self = static_cast<AvahiClientKeeper*>(context);
        self->dropClient();
        self->connect();
    }

    static void clientChanged(AvahiClient* c, AvahiClientState state, void* context) {
        auto* self = static_cast<AvahiClientKeeper*>(context);
        // Called inside avahi_client_new too, before it has returned the client.
        self->client_ = c;
        if (self->hooks.changed) self->hooks.changed(c, state);
    }

    Hooks hooks;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiTimeout* retry = nullptr;
    int backoff = firstRetrySeconds;
    bool saidUnavailable = false;
};

}  // namespace lumora
