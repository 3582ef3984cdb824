/*
 * Pins down how a media site is described: which addresses belong to it, which base address its
 * pages get, how a custom site takes its id and name from a typed address, and how it is read from
 * and written to JSON. The host list ties these together, since matching and the choice of base
 * address both depend on it, and a site read without usable hosts gets them from its start
 * address. Most checks are tables of input and expected result.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "media/sites/MediaSite.h"
#include "model/json/Json.h"

namespace lumora {
namespace {

// Text that doesn't parse gives an empty object, not an error, so a typing slip in a literal would
// show up as missing fields.
QJsonObject objectOf(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

TEST(MediaSite, AddressesBelongByWholeDomainLabels) {
    const MediaSite site = MediaSite::make("s", "S", MediaSite::Kind::custom, QUrl("https://www.Example.org/"),
                                           QStringList{"EXAMPLE.org", "media.test"});
    // A host belongs if it equals a listed host or ends with a dot and that host, ignoring case
    // and port. So cdn.example.org belongs, while badexample.org lacks the dot and
    // example.org.evil.net has the name at the wrong end.
    struct Case {
        const char* url;
        bool belongs;
    } cases[] = {
        {"https://example.org/x", true},      {"https://www.example.org/", true},  {"https://CDN.Example.ORG/a", true},
        {"http://a.b.media.test:8080/", true}, {"https://badexample.org/", false}, {"https://example.org.evil.net/", false},
        {"https://media.test.org/", false},    {"file:///tmp/x", false},          {"relative/path", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(site.matches(QUrl(c.url)), c.belongs);
    }
    EXPECT_FALSE(site.matches(std::nullopt));
    MediaSite empty = site;
    // With no hosts nothing matches, not even the site's own start address.
    empty.hosts.clear();
    EXPECT_FALSE(empty.matches(QUrl("https://example.org/")));
}

TEST(MediaSite, BuiltInSitesOwnTheirDomainsAndMarks) {
    const MediaSite& ziv = MediaSite::zivEredida();
    const MediaSite& mw = MediaSite::motionWorship();
    ASSERT_EQ(MediaSite::builtIn().size(), 2u);
    EXPECT_EQ(MediaSite::builtIn()[0], ziv);
    EXPECT_EQ(MediaSite::builtIn()[1], mw);
    EXPECT_EQ(ziv.id, "ziveredida");
    EXPECT_EQ(ziv.name, "ZivEredida");
    EXPECT_EQ(mw.id, "motionworship");
    EXPECT_EQ(mw.name, "Motion Worship");
    EXPECT_EQ(ziv.startURL.path(), "/");
    ASSERT_EQ(ziv.hosts.size(), 1);
    EXPECT_TRUE(ziv.matches(ziv.startURL));
    EXPECT_EQ(ziv.startURL.host().toLower(), QStringLiteral("app.") + ziv.hosts[0]);
    EXPECT_TRUE(ziv.matches(QUrl("https://" + ziv.hosts[0] + "/")));
    EXPECT_TRUE(ziv.matches(QUrl("https://cdn." + ziv.hosts[0] + "/")));
    // The prefix "not" has no dot after it, so this is a different domain rather than a subdomain.
    EXPECT_FALSE(ziv.matches(QUrl("https://not" + ziv.hosts[0] + "/")));
    ASSERT_TRUE(ziv.signIn);
    // The start address ends in a slash, as its path is checked to be "/" above, so appending
    // "login" gives a whole path.
    EXPECT_EQ(ziv.signInURL(), QUrl(ziv.startURL.toString() + "login"));
    EXPECT_TRUE(ziv.signIn->sign.isInertiaUser());
    ASSERT_EQ(mw.hosts.size(), 1);
    EXPECT_FALSE(mw.hosts[0].startsWith("www."));
    EXPECT_TRUE(mw.matches(mw.startURL));
    EXPECT_TRUE(mw.matches(QUrl("https://" + mw.hosts[0] + "/")));
    EXPECT_FALSE(mw.signInURL());
}

TEST(MediaSite, RootsKeepSchemeHostAndPortOnly) {
    // User, password, path, query and fragment go, while the port 8443 stays. An address without a
    // scheme has no root at all.
    EXPECT_EQ(rootURL(QUrl("https://user:pw@host.test:8443/a/b?q=1#f")), QUrl("https://host.test:8443/"));
    EXPECT_EQ(rootURL(QUrl("http://host.test")), QUrl("http://host.test/"));
    EXPECT_FALSE(rootURL(QUrl("no/scheme")));

    const MediaSite site = MediaSite::custom(QUrl("https://media.test/start/page"));
    // A page on the site or on the local machine gives its own root, port included. A foreign,
    // relative or absent page falls back to the root of the start address, so /start/page is cut
    // off there too.
    struct Case {
        std::optional<QUrl> page;
        const char* base;
    } cases[] = {
        {QUrl("http://127.0.0.1:8123/some/path?x=1"), "http://127.0.0.1:8123/"},
        {QUrl("http://localhost:9/p"), "http://localhost:9/"},
        {QUrl("https://cdn.media.test/x?y"), "https://cdn.media.test/"},
        {QUrl("https://foreign.test/x"), "https://media.test/"},
        {QUrl("relative"), "https://media.test/"},
        {std::nullopt, "https://media.test/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(site.baseURL(c.page), QUrl(c.base));
    }
}

TEST(MediaSite, CustomSitesTakeTheirWordFromTheHost) {
    const QUrl typed("https://WWW.Worship-Loops.TEST/browse/new?page=2");
    const MediaSite site = MediaSite::custom(typed);
    EXPECT_EQ(site.id, "custom-worship-loops.test");
    EXPECT_EQ(site.name, "worship-loops.test");
    EXPECT_EQ(site.hosts, QStringList{"worship-loops.test"});
    EXPECT_EQ(site.startURL, typed);
    EXPECT_EQ(site.kind, MediaSite::Kind::custom);
    EXPECT_FALSE(site.signIn);
    // A given name is trimmed, and one that is blank after trimming counts as not given.
    EXPECT_EQ(MediaSite::custom(typed, QString(" \n Loops \t")).name, "Loops");
    EXPECT_EQ(MediaSite::custom(typed, QString("  ")).name, "worship-loops.test");

    // An address without a host uses the word "site" in place of the host, so id, name and hosts
    // are not empty.
    const MediaSite hostless = MediaSite::custom(QUrl("file:///tmp/x"));
    EXPECT_EQ(hostless.id, "custom-site");
    EXPECT_EQ(hostless.name, "site");
    EXPECT_EQ(hostless.hosts, QStringList{"site"});
}

TEST(MediaSite, JsonRoundTripsAndReadsLeniently) {
    for (const MediaSite& site : {MediaSite::zivEredida(), MediaSite::motionWorship(), MediaSite::custom(QUrl("https://a.test/"), QString("A"))}) {
        SCOPED_TRACE(site.id.toStdString());
        EXPECT_EQ(mediaSiteFromJson(toJson(site)), site);
    }
    EXPECT_FALSE(toJson(MediaSite::motionWorship()).toObject().contains("signIn"));

    const MediaSite odd = mediaSiteFromJson(objectOf(
        R"({"id":"x","name":"X","kind":"bogus","startURL":"https://www.Odd.test/a","hosts":[1,2],"signIn":{"url":"https://odd.test/login","sign":{}}})"));
    EXPECT_EQ(odd.kind, MediaSite::Kind::custom);
    EXPECT_EQ(odd.hosts, QStringList{"odd.test"});
    EXPECT_FALSE(odd.signIn);
    EXPECT_EQ(mediaSiteFromJson(objectOf(R"({"id":"x","name":"X","startURL":"https://b.test/"})")).hosts,
              QStringList{"b.test"});

    // Leniency ends at id, name and startURL: each is left out once here, and a name that is a
    // number is refused like a missing one.
    for (const char* bad : {R"({"name":"X","startURL":"https://b.test/"})", R"({"id":"x","startURL":"https://b.test/"})",
                            R"({"id":"x","name":"X"})", R"({"id":"x","name":3,"startURL":"https://b.test/"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(mediaSiteFromJson(objectOf(bad)), JsonError);
    }
    // Kind texts are matched exactly, including case.
    EXPECT_EQ(MediaSite::kindFromText("motionWorship"), MediaSite::Kind::motionWorship);
    EXPECT_FALSE(MediaSite::kindFromText("MotionWorship"));
}

}  // namespace
}  // namespace lumora
