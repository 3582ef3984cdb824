#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QUrl>

namespace lumora {

// Finds screens apps on the local network (Bonjour "_vistrel._tcp" through the Avahi daemon) and
// resolves one to its base URL. Avahi runs on a thread of its own; the list and every outcome
// arrive on the thread the browser lives on. Without a daemon it says "not available" and tries
// again on a growing back-off.
class ScreensVistrelBrowser : public QObject {
    Q_OBJECT
public:
    static constexpr const char* serviceType = "_vistrel._tcp";

    struct Found {
        QString name;  // the service's instance name, as shown
        int interface = -1;
        int protocol = -1;
        QString domain;

        bool operator==(const Found&) const = default;
    };
    enum class State { notAvailable, browsing, stopped };

    explicit ScreensVistrelBrowser(QObject* parent = nullptr);
    ~ScreensVistrelBrowser() override;

    // Called with the whole list, sorted by name in character-code order, each time it changes.
    void setOnChange(std::function<void(const std::vector<Found>&)> onChange);
    void start();
    // Clears the closure first: a late result after a stop calls nothing.
    void stop();
    State state() const { return state_.load(); }
    QString stateText() const;

    // The found service's base URL, or none when it doesn't resolve within `timeout` seconds.
    void resolve(const Found& found, double timeout, std::function<void(std::optional<QUrl>)> done);

    // "http://" with the host (an IPv6 address in brackets, without its zone) and the port.
    static std::optional<QUrl> baseUrl(const QString& host, int port);

private:
    struct Impl;
    std::shared_ptr<Impl> impl;
    std::function<void(const std::vector<Found>&)> onChange;
    std::atomic<State> state_{State::stopped};
};

}  // namespace lumora
