/*
 * Runs a product search and a chart read, both asynchronous, as one blocking call. The search
 * callback prints the products and starts the chart read for the first of them, and that callback
 * prints the draft. An event loop holds the function in place until one of the callbacks reports
 * the outcome through `end`. Text that comes from the site passes `terminalSafe` before it is
 * printed.
 */
#include "app/ElationMode.h"

#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QEventLoop>

#include "app/TerminalText.h"
#include "fixtures/catalog/ElationCatalog.h"
#include "model/rig/FixtureKind.h"
#include "model/show/SettingsStore.h"

namespace lumora::CLI {

QUrl elationSiteFromSettings() {
    const QSettingsStore settings;
    return FixtureSourceServers::fromSettings(settings).elationSite;
}

bool runElation(const QString& query, const std::function<void(const QString&)>& print, const QUrl& site) {
    // A terminal tool has no application object of its own; the transfers need one for their loop.
    static int argc = 1;
    // Static because QCoreApplication keeps referring to `argc` and `argv` for as long as it
    // lives.
    static char name[] = "lumora";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // Declared before `elation` and `loop`, so it is destroyed after them; an application object
    // that already exists is used as it is.
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);

    ElationSite elation(site);
    QEventLoop loop;
    bool succeeded = false;
    // Sets the return value and releases `loop.exec()` below, so each path through the callbacks
    // has to finish here. The callbacks capture locals by reference, which holds while this
    // function is blocked in that loop.
    const auto end = [&](bool ok) {
        succeeded = ok;
        loop.quit();
    };
    elation.productsMatching(query, nullptr, [&](ElationSite::Found found) {
        // `found` holds either the reason for a failure or the list of products.
        if (const QString* failure = std::get_if<QString>(&found)) {
            print(QStringLiteral("failed: ") + terminalSafe(*failure));
            return end(false);
        }
        const auto& products = std::get<std::vector<ElationCatalog::Product>>(found);
        QStringList lines;
        for (const auto& p : products) lines << terminalSafe(p.title) + QStringLiteral(" (") + terminalSafe(p.type) + u')';
        print(lines.join(u'\n'));
        // The empty list has already printed as a blank line; returning here also keeps `front()`
        // off an empty vector.
        if (products.empty()) {
            print(QStringLiteral("nothing found"));
            return end(false);
        }
        elation.downloadChart(products.front(), nullptr, [&](ElationSite::ChartRead read) {
            if (const QString* failure = std::get_if<QString>(&read)) {
                print(QStringLiteral("failed: ") + terminalSafe(*failure));
                return end(false);
            }
            const auto& chart = std::get<ElationSite::Chart>(read);
            const FixtureProfile& p = chart.draft.profile;
            print(QStringLiteral("\nchart: ") + terminalSafe(chart.address.toString()));
            print(terminalSafe(p.manufacturer) + u' ' + terminalSafe(p.model) + QStringLiteral(" \u2014 ") + label(p.kind));
            for (const auto& mode : p.modes) {
                QStringList names;
                // An unused slot prints as a dash, so the names after it keep their channel
                // positions.
                for (const auto& slot : mode.channels) names << (slot ? terminalSafe(*slot) : QStringLiteral("\u2014"));
                print(QStringLiteral("  ") + terminalSafe(mode.name) + QStringLiteral(": ") + names.join(QStringLiteral(", ")));
            }
            for (const QString& warning : chart.draft.warnings) print(QStringLiteral("  ! ") + terminalSafe(warning));
            end(true);
        });
    });
    loop.exec();
    return succeeded;
}

}  // namespace lumora::CLI
