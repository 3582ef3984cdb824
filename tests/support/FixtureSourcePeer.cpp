/*
 * Answers a fixture downloader's requests from the test's maps and the fixtures folder on disk.
 * Each request reaches answer(), which strips the leading slash and tries the overrides, then the
 * two tree listings, the raw files and the product site, ending in a 404. The maps are read at
 * request time, so what a test puts in them shows in the next answer, and the listings are built
 * from the same data as the raw files.
 */
#include "FixtureSourcePeer.h"

#include <set>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumora::test {

namespace {

// The host's tree format: folders as "tree" items, files as "blob" items, paths from the listed
// folder, with the keys the host gives beside them.
QByteArray treeListing(const QStringList& files) {
    // Keeps a folder from being listed twice: "acme/spot.json" and "acme/wash.json" give one
    // "acme" item, placed before the first of them. Only the folder directly holding a file is
    // listed, so "a/b/c.qxf" gives "a/b" but no "a"; a file at the top gives none.
    std::set<QString> folders;
    QJsonArray tree;
    for (const QString& path : files) {
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash > 0 && folders.insert(path.left(slash)).second)
            tree.append(QJsonObject{{"path", path.left(slash)}, {"mode", "040000"}, {"type", "tree"}, {"sha", "0"}});
        tree.append(QJsonObject{{"path", path}, {"mode", "100644"}, {"type", "blob"}, {"sha", "0"}, {"size", 1}});
    }
    return QJsonDocument(QJsonObject{{"sha", "master"}, {"tree", tree}, {"truncated", false}}).toJson(QJsonDocument::Compact);
}

// A file that cannot be opened reads as empty, which answer() turns into a 404.
QByteArray readWhole(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kOflRaw = QStringLiteral("raw/OpenLightingProject/open-fixture-library/master/fixtures/");

}  // namespace

// The handler keeps a pointer to this object, which must therefore stay at its address while the
// peer answers.
FixtureSourcePeer::FixtureSourcePeer() : peer([this](const WebPeer::Request& r) { return answer(r); }) {}

QStringList FixtureSourcePeer::qlcPaths() const {
    QStringList paths;
    QDirIterator it(qlcFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) paths << QDir(qlcFolder()).relativeFilePath(it.next());
    // The directory iterator promises no order; sorting makes the listing the same on each run.
    paths.sort();
    return paths;
}

QList<WebPeer::Request> FixtureSourcePeer::requestsUnder(const QString& prefix) const {
    QList<WebPeer::Request> found;
    for (const auto& r : peer.requests())
        if (r.path().startsWith(u'/' + prefix)) found << r;
    return found;
}

WebPeer::Reply FixtureSourcePeer::answer(const WebPeer::Request& request) const {
    const QString path = request.path().mid(1);
    // Looked up first, so a test can replace a listing or make a file that exists fail.
    if (const auto it = overrides.find(path); it != overrides.end()) return it->second;
    if (path == u"api/repos/OpenLightingProject/open-fixture-library/git/trees/master:fixtures") {
        QStringList files{QStringLiteral("manufacturers.json")};
        for (const auto& [file, bytes] : oflFiles) files << file;
        return WebPeer::Reply::ok(treeListing(files));
    }
    if (path == QStringLiteral("api/repos/%1/qlcplus/git/trees/master:resources/fixtures").arg(qlcOwner))
        return WebPeer::Reply::ok(treeListing(qlcPaths()));
    if (path == kOflRaw + QStringLiteral("manufacturers.json")) return WebPeer::Reply::ok(manufacturers);
    if (path.startsWith(kOflRaw)) {
        const auto it = oflFiles.find(path.mid(kOflRaw.size()));
        return it == oflFiles.end() ? WebPeer::Reply::refused(404) : WebPeer::Reply::ok(it->second);
    }
    const QString qlcRaw = QStringLiteral("raw/%1/qlcplus/master/resources/fixtures/").arg(qlcOwner);
    if (path.startsWith(qlcRaw)) {
        const QString relative = path.mid(qlcRaw.size());
        // Two dots could lead out of qlcFolder(), so any path containing them is refused, even
        // where they are part of a file name.
        if (relative.contains(QStringLiteral(".."))) return WebPeer::Reply::refused(404);
        const QByteArray bytes = readWhole(qlcFolder() + u'/' + relative);
        return bytes.isEmpty() ? WebPeer::Reply::refused(404) : WebPeer::Reply::ok(bytes, "application/xml");
    }
    if (path == u"site/search/suggest.json") {
        // An unknown or absent "q" is no error: it gets a well-formed answer with no products.
        const auto it = suggestions.find(request.query().queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded));
        return WebPeer::Reply::ok(it == suggestions.end() ? QByteArray(R"({"resources":{"results":{"products":[]}}})") : it->second);
    }
    if (path.startsWith(u"site/products/")) {
        // 14 is the length of "site/products/", so "site/products/spot" looks up "spot"; the 11
        // below does the same for "site/files/".
        const auto it = productPages.find(path.mid(14));
        return it == productPages.end() ? WebPeer::Reply::refused(404) : WebPeer::Reply::ok(it->second, "text/html; charset=utf-8");
    }
    if (path.startsWith(u"site/files/")) {
        const auto it = siteFiles.find(path.mid(11));
        return it == siteFiles.end() ? WebPeer::Reply::refused(404) : WebPeer::Reply::ok(it->second, "application/pdf");
    }
    return WebPeer::Reply::refused(404);
}

}  // namespace lumora::test
