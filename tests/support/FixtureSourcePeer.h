#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "WebPeer.h"

namespace lumora::test {

// The repository host's API and raw-file servers and the maker's product site, on one WebPeer:
// "api/" lists the repositories as trees in the host's format, "raw/" gives their files, "site/"
// is the product site. The QLC+ repository is the installed qlcplus-data fixtures folder; the Open
// Fixture Library's files are the test's own.
class FixtureSourcePeer {
public:
    static constexpr const char* qlcOwner = "qlc-owner";
    static QString qlcFolder() { return QStringLiteral("/usr/share/qlcplus/fixtures"); }

    FixtureSourcePeer();

    QUrl api() const { return peer.root().resolved(QUrl(QStringLiteral("api/"))); }
    QUrl raw() const { return peer.root().resolved(QUrl(QStringLiteral("raw/"))); }
    QUrl site() const { return peer.root().resolved(QUrl(QStringLiteral("site/"))); }

    // Open Fixture Library files by their path in the fixtures folder ("acme/spot.json").
    std::map<QString, QByteArray> oflFiles;
    QByteArray manufacturers = R"({"$schema": "x", "acme": {"name": "Acme Lighting"}})";
    // Every .qxf path under qlcFolder(), as the listing gives it.
    QStringList qlcPaths() const;

    // The maker's site: answers to "search/suggest.json" by the query's "q", product pages by handle,
    // and files under "files/".
    std::map<QString, QByteArray> suggestions;
    std::map<QString, QByteArray> productPages;
    std::map<QString, QByteArray> siteFiles;

    // Replaces the answer for one decoded path (from the root, "raw/…", "site/…").
    std::map<QString, WebPeer::Reply> overrides;

    // Requests whose decoded path begins with `prefix`.
    QList<WebPeer::Request> requestsUnder(const QString& prefix) const;

    WebPeer peer;

private:
    WebPeer::Reply answer(const WebPeer::Request& request) const;
};

}  // namespace lumora::test
