/*
 * Browses for services through Avahi and turns a chosen one into an http address. Avahi's
 * callbacks arrive on its own thread, where the list of found services is kept; copies of it,
 * state changes and resolve results are queued to the browser object's thread. The keeper holds
 * the Avahi client and reports its state, and a service browser is made once that client is
 * running. Stopping clears the change closure, so it has to be set again before a later run can
 * report anything.
 */
#include "screens/ScreensVistrelBrowser.h"

#include <algorithm>
#include <mutex>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <QHostAddress>
#include <QPointer>
#include <QTimer>

#include "screens/VistrelLog.h"
#include "store/AvahiClientKeeper.h"

namespace lumora {

struct ScreensVistrelBrowser::Impl {
    QPointer<ScreensVistrelBrowser> owner;
    AvahiServiceBrowser* browser = nullptr;
    std::vector<Found> found;  // on Avahi's thread
    AvahiClientKeeper keeper{AvahiClientKeeper::Hooks{
        [this](AvahiClient* c, AvahiClientState s) { clientChanged(c, s); },
        [this](const char* why, bool first) {
            post([](ScreensVistrelBrowser& b) {
                if (b.state_ != State::stopped) b.state_ = State::notAvailable;
            });
            if (first) qCInfo(lcVistrel, "finding screens apps not available: %s", why);
        },
        [this] { browser = nullptr; },  // freed with its client
    }};

    // Runs `f` on the owner's thread, unless the owner is gone.
    template <class F>
    void post(F f) {
        // The lambda holds its own guarded pointer and looks at it again when it runs, because the
        // owner can be destroyed while the call is still queued.
        QPointer<ScreensVistrelBrowser> o = owner;
        if (o) QMetaObject::invokeMethod(o, [o, f = std::move(f)] {
                if (o) f(*o);
            }, Qt::QueuedConnection);
    }

    void clientChanged(AvahiClient* c, AvahiClientState state) {
        if (state == AVAHI_CLIENT_S_RUNNING) {
            // One browser per client is enough: a second one would report each service into the
            // same list again.
            if (browser) return;
            browser = avahi_service_browser_new(c, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, serviceType, nullptr,
                                                AvahiLookupFlags(0), &Impl::browsed, this);
            if (!browser) return keeper.failed(avahi_strerror(avahi_client_errno(c)));
            keeper.running();
            post([](ScreensVistrelBrowser& b) {
                if (b.state_ != State::stopped) b.state_ = State::browsing;
            });
        } else if (state == AVAHI_CLIENT_FAILURE || state == AVAHI_CLIENT_CONNECTING) {
            if (state == AVAHI_CLIENT_FAILURE) {
                keeper.failed(avahi_strerror(avahi_client_errno(c)));
            } else {
                post([](ScreensVistrelBrowser& b) {
                    if (b.state_ != State::stopped) b.state_ = State::notAvailable;
                });
            }
            // An already empty list is not delivered again, so the closure hears of the loss only
            // when there were entries to lose.
            if (!found.empty()) {
                found.clear();
                deliver();
            }
        }
    }

    static void browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                        const char* name, const char*, const char* domain, AvahiLookupResultFlags, void* context) {
        auto* self = static_cast<Impl*>(context);
        // Only these two events add or drop a service. The others leave before `name` is read,
        // since Avahi gives none with, for example, its "all for now" event.
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) return;
        // All four members make up the identity. A service seen on interfaces 2 and 3 is therefore
        // two entries with the same name, and its removal from interface 2 leaves the entry for 3
        // in place.
        const Found f{QString::fromUtf8(name), int(interface), int(protocol), QString::fromUtf8(domain)};
        if (event == AVAHI_BROWSER_NEW) self->found.push_back(f);
        else self->found.erase(std::remove(self->found.begin(), self->found.end(), f), self->found.end());
        self->deliver();
    }

    void deliver() {
        // Sorting works on a copy: `found` stays in arrival order on Avahi's thread, while the
        // copy moves to the owner's. The stable sort keeps entries of equal name in their arrival
        // order.
        std::vector<Found> list = found;
        // By character codes, not by locale: "Zeta" before "alpha".
        std::stable_sort(list.begin(), list.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
        post([list = std::move(list)](ScreensVistrelBrowser& b) {
            if (b.onChange) b.onChange(list);
        });
    }
};

namespace {

// One resolve: the first outcome wins, on the browser's thread.
struct ResolveOnce {
    // Guards `done` and `resolver`, which Avahi's thread and the timeout on the browser's thread
    // both reach.
    std::mutex lock;
    // Set by whichever comes first, Avahi's answer or the timeout; the later one sees it and
    // leaves without calling `reply`.
    bool done = false;
    AvahiServiceResolver* resolver = nullptr;
    std::function<void(std::optional<QUrl>)> reply;
    QPointer<ScreensVistrelBrowser> owner;
};

void resolved(AvahiServiceResolver* r, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*, const char*,
              const char*, const char*, const AvahiAddress* address, uint16_t port, AvahiStringList*,
              AvahiLookupResultFlags, void* context) {
    auto* once = static_cast<std::shared_ptr<ResolveOnce>*>(context);
    std::optional<QUrl> url;
    // A failure event leaves `url` empty and still counts as the outcome, so the caller hears of
    // it without waiting for the timeout.
    if (event == AVAHI_RESOLVER_FOUND && address) {
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        url = ScreensVistrelBrowser::baseUrl(QString::fromLatin1(text), port);
    }
    // A reference of its own keeps the shared state alive once the heap-held pointer given to
    // Avahi as context is deleted. Context and resolver are both freed here, so one resolver
    // answers once.
    std::shared_ptr<ResolveOnce> o = *once;
    delete once;
    avahi_service_resolver_free(r);
    {
        std::lock_guard guard(o->lock);
        o->resolver = nullptr;
        if (o->done) return;
        o->done = true;
    }
    if (o->owner) QMetaObject::invokeMethod(o->owner, [o, url] { o->reply(url); }, Qt::QueuedConnection);
}

}  // namespace

ScreensVistrelBrowser::ScreensVistrelBrowser(QObject* parent) : QObject(parent) {}

ScreensVistrelBrowser::~ScreensVistrelBrowser() { stop(); }

void ScreensVistrelBrowser::setOnChange(std::function<void(const std::vector<Found>&)> f) { onChange = std::move(f); }

QString ScreensVistrelBrowser::stateText() const {
    switch (state()) {
    case State::browsing: return QStringLiteral("browsing");
    case State::notAvailable: return QStringLiteral("not available");
    case State::stopped: break;
    }
    return QStringLiteral("stopped");
}

void ScreensVistrelBrowser::start() {
    if (impl) stop();
    impl = std::make_shared<Impl>();
    // Set before the keeper starts, because its hooks post through `owner` from then on.
    impl->owner = this;
    // Stays "not available" until the client runs and the service browser has been made.
    state_ = State::notAvailable;
    impl->keeper.start();
}

void ScreensVistrelBrowser::stop() {
    onChange = nullptr;
    // State changes that are already queued check for `stopped` when they run and then leave it as
    // it is.
    state_ = State::stopped;
    if (!impl) return;
    // The hooks and Avahi's callbacks hold a bare pointer to Impl, so the keeper is stopped while
    // Impl still exists.
    impl->keeper.stop();
    impl.reset();
}

void ScreensVistrelBrowser::resolve(const Found& found, double timeout, std::function<void(std::optional<QUrl>)> done) {
    auto once = std::make_shared<ResolveOnce>();
    once->reply = std::move(done);
    once->owner = this;
    if (impl && impl->keeper.client()) {
        // Avahi's objects may be used from another thread only under the poll lock. It also holds
        // back `resolved` until `once->resolver` has been stored.
        avahi_threaded_poll_lock(impl->keeper.poll());
        auto* context = new std::shared_ptr<ResolveOnce>(once);
        AvahiServiceResolver* r = avahi_service_resolver_new(
            impl->keeper.client(), AvahiIfIndex(found.interface), AvahiProtocol(found.protocol), found.name.toUtf8().constData(),
            serviceType, found.domain.toUtf8().constData(), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), &resolved, context);
        if (r) {
            std::lock_guard guard(once->lock);
            once->resolver = r;
        } else {
            // With no resolver there will be no callback to free the context, so it is freed here.
            delete context;
        }
        avahi_threaded_poll_unlock(impl->keeper.poll());
    }
    // The timeout is held to 0 to 3600 seconds: 2.5 gives 2500 ms and -1 gives 0. Without a client
    // or a resolver this timer is the only answer, so `done` then gets none after the full
    // timeout, never from within `resolve` itself.
    QTimer::singleShot(int(std::clamp(timeout, 0.0, 3600.0) * 1000), this, [once] {
        {
            std::lock_guard guard(once->lock);
            if (once->done) return;
            once->done = true;
        }
        once->reply(std::nullopt);
    });
}

std::optional<QUrl> ScreensVistrelBrowser::baseUrl(const QString& host, int port) {
    if (port <= 0 || port > 65535) return std::nullopt;
    QString h = host;
    if (const qsizetype zone = h.indexOf(u'%'); zone >= 0) h.truncate(zone);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(h, QUrl::StrictMode);
    url.setPort(port);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}

}  // namespace lumora
