/*
 * Checks, with GoogleTest, the rules of SubscriptionPageLogic: how page keys are normalised, which
 * held file answers a key, what is summarised about an asset page, which requested downloads are
 * accepted and what progress is reported. Small builders at the top make holdings, links, file
 * versions, assets and pages in memory; the tests pass these to the logic and compare the returned
 * values, or their exact JSON text. Tests share nothing but the constant ids, so they can run in
 * any order. Where many inputs follow one rule, a table is looped over with SCOPED_TRACE, so that
 * a failure names its row.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "media/subscriptions/SubscriptionDownload.h"
#include "media/subscriptions/SubscriptionPageLogic.h"
#include "support/ManualClock.h"
#include "media/subscriptions/SubscriptionPageMessages.h"

namespace lumora::pagelogic {

// The ids are lower case because that is the form results are compared in. The item ids contain
// letters, so toUpper() on them gives a different text and exercises case folding; packID is
// digits only and reads the same either way.
const QString packID = "11111111-2222-3333-4444-555555555555";
const QString itemA = "aaaaaaaa-0000-0000-0000-00000000000a";
const QString itemB = "bbbbbbbb-0000-0000-0000-00000000000b";
const QString itemC = "cccccccc-0000-0000-0000-00000000000c";

// The ids map pairs a key's kind with its id, so {{"asset", itemA}} is what the key "asset:" +
// itemA should find. Leaving out the date keeps downloadedAt unset, which is not the same as an
// early date: the newest-file test depends on the difference.
MediaLibraryHolding held(const QString& file, std::map<QString, QString> ids, std::optional<double> at = std::nullopt,
                         std::optional<QString> title = std::nullopt) {
    MediaLibraryHolding h;
    h.provider = "ZivEredida";
    h.title = title;
    h.ids = std::move(ids);
    h.file = file;
    h.sidecar = file + ".json";
    if (at) h.downloadedAt = Date{*at};
    return h;
}

// Both ids sit in the path, and the tests expect them to be read back from there. The host can be
// changed on its own, so a case can differ from a good link in that one respect.
QUrl link(const QString& asset, const QString& file, const QString& host = "z.test") {
    return QUrl("https://" + host + "/assets/" + asset + "/files/" + file + "/download");
}

// The asset id goes only into the link, so passing an id other than the owner's makes a version
// whose link points elsewhere. With linked false the version is listed but has no address to
// fetch. The name is "4K H.264" while labels are expected as "4K, H.264", so a label copied from
// the name would fail.
ZivEredidaFileVersion version(const QString& asset, const QString& uuid, const QString& res, const QString& codec,
                              bool linked = true) {
    ZivEredidaFileVersion f;
    f.name = res + " " + codec;
    f.uuid = uuid;
    f.resolution = res;
    f.codec = codec;
    if (linked) f.downloadURL = link(asset, uuid);
    return f;
}

ZivEredidaAsset asset(const QString& uuid, const QString& name) {
    ZivEredidaAsset a;
    a.uuid = uuid;
    a.name = name;
    return a;
}

// Takes its asset by value, so a test can go on changing its own copy and wrap it again. Changes
// made after the call do not reach a page already built.
ZivEredidaPage pageOf(ZivEredidaAsset a) {
    ZivEredidaPage p;
    p.component = "Assets/Show";
    p.asset = std::move(a);
    return p;
}

QUrl pageURL(const QString& id) { return QUrl("https://z.test/assets/" + id); }

TEST(SubscriptionPageLogic, NormalisesOnlyValidPageKeys) {
    struct Case {
        QString key;
        std::optional<QString> normal;
    };
    const QString uuid = "ABCDEF01-2345-6789-ABCD-EF0123456789";
    // The rows mark the edges of each kind. An id of 16 hex digits passes and one of 15 fails; a
    // file hash passes at 64 and fails at 65. A post must read as a whole number that fits, so
    // twenty nines fail, yet its sign is kept as written: "+7" does not become "7". Slugs are
    // lower-cased beyond ASCII, as "Été" shows, and refuse spaces and dots.
    const Case cases[] = {
        {"  ASSET:" + uuid + "  ", "asset:" + uuid.toLower()},
        {"asset:" + uuid + "\t", "asset:" + uuid.toLower()},
        {"\nPack:0123456789abcdef\n", "pack:0123456789abcdef"},
        {"file:" + QString(64, 'a'), "file:" + QString(64, 'a')},
        {"file:" + QString(65, 'a'), std::nullopt},
        {"pack:not-a-hex-id-at-all", std::nullopt},
        {"asset:0123456789abcde", std::nullopt},
        {"post:-12", "post:-12"},
        {"post:+7", "post:+7"},
        {"post:42", "post:42"},
        {"post:", std::nullopt},
        {"post:-", std::nullopt},
        {"post:1.5", std::nullopt},
        {"post:99999999999999999999", std::nullopt},
        {"slug:easter-sunday_2", "slug:easter-sunday_2"},
        {"slug:Été", "slug:été"},
        {"slug:", std::nullopt},
        {"slug:two words", std::nullopt},
        {"slug:a.b", std::nullopt},
        {"asset" + uuid, std::nullopt},
        {"video:" + uuid, std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // Compares optionals, so a refused key (nullopt) is told apart from one that normalises to
        // an empty string.
        EXPECT_EQ(SubscriptionPageLogic::normalizedKey(c.key), c.normal);
    }
}

TEST(SubscriptionPageLogic, KeysCountUpToNinetySixCharacters) {
    // The prefix "slug:" is 5 characters, and 5 + 91 = 96, exactly the limit. The padded form
    // below is 100 characters long and still passes, so trimming has to come before counting; one
    // more x makes 97 and is refused.
    const QString at96 = "slug:" + QString(91, 'x');
    EXPECT_EQ(SubscriptionPageLogic::normalizedKey("  " + at96 + "  "), at96);
    EXPECT_FALSE(SubscriptionPageLogic::normalizedKey(at96 + "x"));
    // An accented letter written as two code points is one character.
    QString combined = "slug:" + QString(90, 'x');
    // U+0301 is the combining acute accent. The string is 5 + 90 + 2 = 97 QChars but 96 visible
    // characters, so a check on QString::size() would wrongly refuse it.
    combined += QString("e") + QChar(0x0301);
    EXPECT_TRUE(SubscriptionPageLogic::normalizedKey(combined));
}

TEST(SubscriptionPageLogic, AnswersEachValidKeyOnceWithWhatIsHeld) {
    const MediaLibraryHoldings holdings({held("/m/a.mp4", {{"asset", itemA}}, 10), held("/m/b.mp4", {{"post", "7"}})});
    // The first two keys normalise to the same text and the third is refused for its space, so
    // five keys give three answers, in the order first seen.
    QStringList keys{" ASSET:" + itemA.toUpper(), "asset:" + itemA, "slug:bad slug", "post:7", "asset:" + itemB};
    const auto m = SubscriptionPageLogic::holdingsMessage(keys, holdings);
    EXPECT_EQ(m.type, "holdings");
    EXPECT_EQ(*m.answered, (QStringList{"asset:" + itemA, "post:7", "asset:" + itemB}));
    ASSERT_EQ(m.holdings->size(), 2u);
    EXPECT_EQ(m.holdings->at("asset:" + itemA).count, 1);
    // A valid key with nothing held is listed in answered but has no entry in holdings. That lets
    // the receiver tell "asked and not held" from "not answered".
    EXPECT_FALSE(m.holdings->count("asset:" + itemB));
    EXPECT_FALSE(m.config || m.page || m.downloads || m.used);

    // With no keys both fields are still sent, as an empty list and an empty object, rather than
    // left out. The comparison is on the exact text, so compact form and alphabetical field order
    // matter.
    const auto empty = SubscriptionPageLogic::holdingsMessage({}, holdings);
    EXPECT_EQ(SubscriptionPageText::jsonText(empty), R"({"answered":[],"holdings":{},"type":"holdings"})");
}

TEST(SubscriptionPageLogic, LooksAtTheFirstFiveHundredKeysOnly) {
    QStringList keys;
    // All 600 keys are valid and distinct, so neither refusal nor removal of duplicates shortens
    // the list. Counting starts at 0, so the 500th key is "post:499".
    for (int i = 0; i < 600; ++i) keys.append("post:" + QString::number(i));
    const auto m = SubscriptionPageLogic::holdingsMessage(keys, {});
    ASSERT_EQ(m.answered->size(), 500);
    EXPECT_EQ(m.answered->back(), "post:499");
}

TEST(SubscriptionPageLogic, UsesTheNewestHeldFileTheUseAccepts) {
    const QString key = "asset:" + itemA;
    struct Case {
        const char* what;
        std::vector<MediaLibraryHolding> held;
        std::function<bool(const QString&)> accepts;
        std::optional<QString> file;
    };
    const auto all = [](const QString&) { return true; };
    // Order is by date, newest first, with undated files last and ties left in index order; the
    // filter then decides which of them may be used. In the refused row the zip dated 9 is newer,
    // but the filter takes only .mp4, so the file dated 5 is the answer.
    const Case cases[] = {
        {"dated before undated", {held("/m/1.mp4", {{"asset", itemA}}), held("/m/2.mp4", {{"asset", itemA}}, 5)}, all, "/m/2.mp4"},
        {"equal dates keep index order", {held("/m/1.mp4", {{"asset", itemA}}, 5), held("/m/2.mp4", {{"asset", itemA}}, 5)}, all, "/m/1.mp4"},
        {"latest wins", {held("/m/1.mp4", {{"asset", itemA}}, 5), held("/m/2.mp4", {{"asset", itemA}}, 9)}, all, "/m/2.mp4"},
        {"refused files are passed over",
         {held("/m/1.zip", {{"asset", itemA}}, 9), held("/m/2.mp4", {{"asset", itemA}}, 5)},
         [](const QString& f) { return f.endsWith(".mp4"); }, "/m/2.mp4"},
        {"nothing the use takes", {held("/m/1.zip", {{"asset", itemA}})}, [](const QString&) { return false; }, std::nullopt},
        {"nothing held", {}, all, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key is padded and upper-cased on purpose: the lookup has to normalise it before it
        // can match the lower-case ids in the holdings.
        const auto h = SubscriptionPageLogic::holdingToUse(" " + key.toUpper(), MediaLibraryHoldings(c.held), std::nullopt, c.accepts);
        EXPECT_EQ(h ? std::optional(h->file) : std::nullopt, c.file);
    }
    // The holding carries the very id "short", so the empty result must come from the key being
    // refused and not from a lack of files.
    EXPECT_FALSE(SubscriptionPageLogic::holdingToUse("asset:short", MediaLibraryHoldings({held("/m/x", {{"asset", "short"}})}),
                                                     std::nullopt, all));
}

TEST(SubscriptionPageLogic, FallsBackToThePacksItemInPageOrderElseByName) {
    // The use takes videos: the pack's own zip is passed over under its own key.
    const auto all = [](const QString& f) { return f.endsWith(".mp4"); };
    // The pack's own zip has the pack id under both "pack" and "asset", while items have their own
    // asset id. The names are chosen for their numbers: plain text order puts "Loop 10" before
    // "Loop 2", natural order the other way round.
    const MediaLibraryHoldings holdings({
        held("/m/Loop 10.mp4", {{"pack", packID}, {"asset", itemA}}),
        held("/m/Loop 2.mp4", {{"pack", packID}, {"asset", itemB}}),
        held("/m/Whole pack.zip", {{"pack", packID}, {"asset", packID}}),
    });
    const QString key = "asset:" + packID;

    ZivEredidaAsset pack = asset(packID.toUpper(), "Pack");
    // The page lists itemA first, so its file "Loop 10" is expected although "Loop 2" comes first
    // by name. The page's id is upper case and the holding's lower case, so matching has to ignore
    // case.
    pack.contents = {asset(itemA.toUpper(), "A"), asset(itemB, "B")};
    const auto onPage = SubscriptionPageLogic::holdingToUse(key, holdings, pageOf(pack), all);
    ASSERT_TRUE(onPage);
    EXPECT_EQ(onPage->file, "/m/Loop 10.mp4");

    // The page shows some other asset, so its order says nothing about this pack and the choice
    // falls back to names in natural order, giving "Loop 2".
    const auto elsewhere = SubscriptionPageLogic::holdingToUse(key, holdings, pageOf(asset(itemC, "Other")), all);
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->file, "/m/Loop 2.mp4");

    // The pack's own file (its "asset" is the pack) is never an item.
    const MediaLibraryHoldings onlyPack({held("/m/Whole pack.zip", {{"pack", packID}, {"asset", packID}})});
    EXPECT_FALSE(SubscriptionPageLogic::holdingToUse(key, onlyPack, std::nullopt, all));
    EXPECT_FALSE(SubscriptionPageLogic::holdingToUse("pack:" + packID + "x", holdings, std::nullopt, all));
}

TEST(SubscriptionPageLogic, UsedAnswersCarryTheOutcome) {
    // No outcome at all is reported as plain success: ok is true, with an empty message and an
    // empty action list, and no field is missing.
    EXPECT_EQ(SubscriptionPageText::jsonText(SubscriptionPageLogic::usedMessage("post:7", std::nullopt)),
              R"({"type":"used","used":{"actions":[],"key":"post:7","message":"","ok":true}})");
    SubscriptionUseOutcome outcome;
    outcome.ok = false;
    outcome.message = "No screen.";
    // This action has no help text, and the expected JSON leaves the "help" field out instead of
    // sending null or an empty string.
    outcome.actions.push_back({"live", "Set Live Now", std::nullopt, {}});
    outcome.actions.push_back({"undo", "Undo", QString("Put back."), {}});
    EXPECT_EQ(SubscriptionPageText::jsonText(SubscriptionPageLogic::usedMessage("post:7", outcome)),
              R"({"type":"used","used":{"actions":[{"id":"live","title":"Set Live Now"},)"
              R"({"help":"Put back.","id":"undo","title":"Undo"}],"key":"post:7","message":"No screen.","ok":false}})");
}

TEST(SubscriptionPageLogic, AppNameDropsTheVersion) {
    struct Case {
        QString name;
        QString sent;
    };
    // Words are split at spaces and kept up to the first one that begins with a number, so "2.1
    // beta" goes as a whole. A leading number stays, since no name precedes it. "½" counts as a
    // number though it is not a decimal digit, and a tab does not separate words. A name of blanks
    // only comes back unchanged.
    const Case cases[] = {
        {"Lumora 2.1 beta", "Lumora"},
        {"Lumora Console 3", "Lumora Console"},
        {"2026 Lumora", "2026 Lumora"},
        {"Lumora  Light   Desk", "Lumora Light Desk"},
        {"Lumora ½", "Lumora"},
        {"Lumora\t2", "Lumora\t2"},
        {"", ""},
        {"   ", "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(SubscriptionPageLogic::appName(c.name), c.sent);
    }
}

TEST(SubscriptionPageLogic, SummarisesOnlyTheAddressesAsset) {
    ZivEredidaAsset single = asset(itemA.toUpper(), "Dawn");
    // Only the first version has a link, so the summary is expected to list one file out of two
    // and to suggest that one.
    single.fileVersions = {version(itemA, "f0000000-0000-0000-0000-000000000001", "4K", "H.264"),
                           version(itemA, "f0000000-0000-0000-0000-000000000002", "HD", "H.264", false)};
    single.canDownload = true;
    const auto s = SubscriptionPageLogic::pageSummary(pageOf(single), pageURL(itemA), {});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->path, "/assets/" + itemA);
    EXPECT_EQ(s->asset, itemA);
    EXPECT_EQ(s->files.size(), 1u);
    EXPECT_EQ(s->files[0].label, "4K, H.264");
    ASSERT_TRUE(s->suggested);
    EXPECT_EQ(s->suggested->file, "f0000000-0000-0000-0000-000000000001");
    EXPECT_FALSE(s->isPack);
    // For a single asset missing is unset, whereas the empty pack further down has it set with
    // zero counts. Code reading it must keep "not a pack" and "nothing to fetch" apart.
    EXPECT_FALSE(s->missing);
    EXPECT_EQ(s->canDownload, true);

    // The page object and the address have to agree on the asset. Another asset's address, an
    // address without an asset, and an absent address or page each give no summary, so one asset's
    // data is not reported under another's address.
    EXPECT_FALSE(SubscriptionPageLogic::pageSummary(pageOf(single), pageURL(itemB), {}));
    EXPECT_FALSE(SubscriptionPageLogic::pageSummary(pageOf(single), QUrl("https://z.test/search"), {}));
    EXPECT_FALSE(SubscriptionPageLogic::pageSummary(pageOf(single), std::nullopt, {}));
    EXPECT_FALSE(SubscriptionPageLogic::pageSummary(std::nullopt, pageURL(itemA), {}));

    ZivEredidaAsset emptyPack = asset(packID, "Empty");
    // With no contents to go by, the flag alone has to make this asset a pack.
    emptyPack.isPack = true;
    const auto e = SubscriptionPageLogic::pageSummary(pageOf(emptyPack), pageURL(packID), {});
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isPack);
    EXPECT_TRUE(e->items.isEmpty());
    EXPECT_EQ(e->missing, (SubscriptionPageOutbound::Missing{0, 0, std::nullopt}));
}

TEST(SubscriptionPageLogic, PackSummaryCountsWhatCanStillBeFetched) {
    ZivEredidaAsset heldItem = asset(itemA, "Held");
    heldItem.fileVersions = {version(itemA, "f0000000-0000-0000-0000-00000000000a", "4K", "H.264")};
    ZivEredidaAsset unlinked = asset(itemB, "No links");
    unlinked.fileVersions = {version(itemB, "f0000000-0000-0000-0000-00000000000b", "4K", "H.264", false)};
    ZivEredidaAsset fetchable = asset(itemC.toUpper(), "Fetch");
    fetchable.image = QUrl("https://cdn.test/c.jpg");
    fetchable.fileVersions = {version(itemC, "f0000000-0000-0000-0000-00000000000c", "HD", "H.264")};
    ZivEredidaAsset pack = asset(packID, "Pack");
    pack.contents = {heldItem, unlinked, fetchable};
    const MediaLibraryHoldings holdings({held("/m/held.mp4", {{"asset", itemA}})});

    const auto s = SubscriptionPageLogic::pageSummary(pageOf(pack), pageURL(packID), holdings);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPack);
    // The fields are items still to fetch, items in all, and their common label. The first item is
    // held and the second has no link, which leaves one of three, and the label is that of the
    // third. The pack flag was not set here: having contents is enough to count as a pack.
    EXPECT_EQ(s->missing, (SubscriptionPageOutbound::Missing{1, 3, QString("HD, H.264")}));
    EXPECT_EQ(s->items, (QStringList{itemA, itemB, itemC}));
    ASSERT_EQ(s->entries.size(), 3u);
    EXPECT_EQ(s->entries[2].image, "https://cdn.test/c.jpg");
    EXPECT_FALSE(s->entries[0].image);

    // Two missing items in different versions: no one label.
    pack.contents[0] = asset(itemA, "Held");
    pack.contents[0].fileVersions = {version(itemA, "f0000000-0000-0000-0000-00000000000a", "4K", "H.264")};
    // Empty holdings make the first item missing too. It and the third differ in resolution, 4K
    // against HD, so two of three are missing and no label fits both.
    const auto mixed = SubscriptionPageLogic::pageSummary(pageOf(pack), pageURL(packID), {});
    EXPECT_EQ(mixed->missing, (SubscriptionPageOutbound::Missing{2, 3, std::nullopt}));

    // An item whose link names another asset is not fetched for it.
    ZivEredidaAsset stray = asset(itemB, "Stray");
    stray.fileVersions = {version(itemC, "f0000000-0000-0000-0000-00000000000b", "4K", "H.264")};
    EXPECT_FALSE(SubscriptionPageLogic::missingItem(stray, {}));
}

TEST(SubscriptionPageLogic, AcceptsOnlyDownloadsOfTheAssetOnShow) {
    const MediaSite site = MediaSite::make("ziveredida", "ZivEredida", MediaSite::Kind::zivEredida, QUrl("https://z.test/"));
    const QString fileA = "f0000000-0000-0000-0000-00000000000a";
    const QString fileC = "f0000000-0000-0000-0000-00000000000c";
    ZivEredidaAsset item = asset(itemA, "Item");
    item.fileVersions = {version(itemA, fileA, "4K", "H.264")};
    ZivEredidaAsset pack = asset(packID, "Pack");
    pack.contents = {item};
    ZivEredidaAsset foreign = asset(itemC, "Foreign host");
    ZivEredidaFileVersion far = version(itemC, fileC, "4K", "H.264");
    // Only the host is changed; the ids in the path remain right, so a refusal can have no other
    // cause.
    far.downloadURL = link(itemC, fileC, "evil.test");
    ZivEredidaFileVersion ftp = version(itemC, fileC + "1", "4K", "H.264");
    // Replaces the id given above with one of proper UUID length, so that the row for this version
    // fails on the scheme and not on a malformed id. The link is rebuilt from it to match.
    ftp.uuid = "f0000000-0000-0000-0000-0000000000c1";
    ftp.downloadURL = QUrl("ftp://z.test/assets/" + itemC + "/files/" + ftp.uuid + "/download");
    ZivEredidaFileVersion noIDs = version(itemC, "f0000000-0000-0000-0000-0000000000c2", "4K", "H.264");
    noIDs.downloadURL = QUrl("https://z.test/files/x.mp4");
    foreign.fileVersions = {far, ftp, noIDs};
    pack.contents.push_back(foreign);
    // Built only once both assets are in the pack, because pageOf keeps its own copy.
    const auto page = pageOf(pack);

    struct Case {
        const char* what;
        QString asset;
        QString file;
        std::optional<ZivEredidaPage> page;
        QUrl at;
        bool accepted;
    };
    // A request passes only if the page object matches the address, the asset is on that page, the
    // file belongs to that asset, and its link is on the site and carries the ids. Each refused
    // row breaks one of these conditions. In "a file of another asset", fileC does exist on the
    // page, but under itemC.
    const Case cases[] = {
        {"an item of the pack on show", itemA, fileA, page, pageURL(packID), true},
        {"upper-case ids", itemA.toUpper(), fileA.toUpper(), page, pageURL(packID), true},
        {"the page object of another asset", itemA, fileA, page, pageURL(itemB), false},
        {"no page object", itemA, fileA, std::nullopt, pageURL(packID), false},
        {"an asset not on the page", itemB, fileA, page, pageURL(packID), false},
        {"a file of another asset", itemA, fileC, page, pageURL(packID), false},
        {"a link on another host", itemC, fileC, page, pageURL(packID), false},
        {"a link of another scheme", itemC, "f0000000-0000-0000-0000-0000000000c1", page, pageURL(packID), false},
        {"a link without ids", itemC, "f0000000-0000-0000-0000-0000000000c2", page, pageURL(packID), false},
        {"ids that are not ids", "../x", fileA, page, pageURL(packID), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto v = SubscriptionPageLogic::requestedVariant(c.asset, c.file, c.page, c.at, site);
        EXPECT_EQ(bool(v), c.accepted);
        // Every accepted row asks for fileA, one of them in upper case, so this also checks that
        // the variant's id comes back in lower case.
        if (v) EXPECT_EQ(v->id, fileA);
    }
    EXPECT_FALSE(SubscriptionPageLogic::requestedVariant(std::nullopt, fileA, page, pageURL(packID), site));

    // A link on the page's own root is the site's even when the host list does not name it.
    const MediaSite elsewhere = MediaSite::make("z2", "Z", MediaSite::Kind::zivEredida, QUrl("https://other.test/"));
    EXPECT_TRUE(SubscriptionPageLogic::requestedVariant(itemA, fileA, page, pageURL(packID), elsewhere));
    // The host matches but the port does not: the link uses the https default, 443, and the page
    // 8443. The page's root is therefore a different one, and the site's own root does not match
    // either.
    EXPECT_FALSE(SubscriptionPageLogic::requestedVariant(itemA, fileA, page, QUrl("https://z.test:8443/assets/" + packID), elsewhere));
}

TEST(SubscriptionPageLogic, NotesWhyAPageObjectWasNotTaken) {
    MediaPageInfo noData;
    MediaPageInfo junk;
    // Longer than the note may quote: 200 characters are expected to be cut to 80, followed by an
    // ellipsis.
    junk.inertiaPage = QString(200, 'j');
    ZivEredidaPage search;
    search.component = "Search/Index";
    const auto other = pageOf(asset(itemB.toUpper(), "B"));
    const auto mine = pageOf(asset(itemA.toUpper(), "A"));
    MediaPageInfo read;
    // Any present text will do here, because the parsed page is passed separately.
    read.inertiaPage = "{}";
    struct Case {
        std::optional<MediaPageInfo> info;
        std::optional<ZivEredidaPage> page;
        std::optional<QString> id;
        std::optional<QString> note;
        bool publish;
    };
    // The note and the right to publish are separate answers. A page without an asset gets the
    // same note with or without an id in the address, but may be published only without one. A
    // page that does have an asset needs an address naming it, ignoring case; with no id in the
    // address the note shows "?" and publishing is refused.
    const Case cases[] = {
        {std::nullopt, std::nullopt, itemA, "the page couldn't be read", false},
        {noData, std::nullopt, itemA, "no Inertia data in the page (history.state.page, [data-page])", false},
        {junk, std::nullopt, itemA, "its Inertia data didn't read (" + QString(80, 'j') + "…)", false},
        {read, search, itemA, "its Inertia data (Search/Index) has no props.asset", false},
        {read, search, std::nullopt, "its Inertia data (Search/Index) has no props.asset", true},
        {read, mine, itemA, std::nullopt, true},
        {read, other, itemA, "its Inertia data is for " + itemB.toUpper() + ", not " + itemA, false},
        {read, other, std::nullopt, "its Inertia data is for " + itemB.toUpper() + ", not ?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note.value_or("none").toStdString());
        EXPECT_EQ(SubscriptionPageLogic::noteForPageData(c.info, c.page, c.id), c.note);
        EXPECT_EQ(SubscriptionPageLogic::mayPublish(c.page, c.id), c.publish);
    }
}

TEST(SubscriptionPageLogic, ProgressTellsStateFractionIdsAndLabel) {
    // Declared before the downloads that are given it, so it is destroyed after them.
    ManualClock clock{10};
    const MediaSite zive = MediaSite::make("ziveredida", "ZivEredida", MediaSite::Kind::zivEredida, QUrl("https://z.test/"));
    SubscriptionDownload d(zive, nullptr, pageURL(itemA), clock);
    d.setName("dawn.mp4");
    d.context.downloadURL = QUrl("https://z.test/go");
    // The first address holds no ids, so they have to come from the response's link. They are
    // expected in lower case, while the download's own id is reported in upper case without
    // braces.
    d.context.responseURL = link(itemA.toUpper(), "F0000000-0000-0000-0000-00000000000A");
    auto p = SubscriptionPageLogic::progress(d);
    EXPECT_EQ(p.id, d.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(p.asset, itemA);
    EXPECT_EQ(p.file, "f0000000-0000-0000-0000-00000000000a");
    EXPECT_EQ(p.state, "starting");
    EXPECT_FALSE(p.fraction);
    EXPECT_EQ(p.title, "dawn.mp4");
    EXPECT_FALSE(p.label);

    d.setState({SubscriptionDownloadState::Kind::downloading, std::nullopt});
    d.setReceivedBytes(5);
    d.setTotalBytes(12);
    // 5 / 12 is 0.41666…, reported to three decimals as 0.417.
    EXPECT_EQ(SubscriptionPageLogic::progress(d).fraction, 0.417);
    d.setTotalBytes(std::nullopt);
    EXPECT_FALSE(SubscriptionPageLogic::progress(d).fraction);
    // Five bytes received against a total of four would give 1.25; the fraction is capped at 1.0.
    // With no total, as just above, there is no fraction at all.
    d.setTotalBytes(4);
    EXPECT_EQ(SubscriptionPageLogic::progress(d).fraction, 1.0);

    MediaDownloadDetails details;
    details.title = "Dawn";
    details.variant = MediaVariant{"HD", QString("1080p"), QString("H.264"), {}, {}, false};
    d.setDetails(details);
    d.setState(SubscriptionDownloadState::finished({}));
    p = SubscriptionPageLogic::progress(d);
    EXPECT_EQ(p.fraction, 1.0);
    EXPECT_EQ(p.state, "finished");
    EXPECT_EQ(p.title, "Dawn");
    EXPECT_EQ(p.label, "1080p, H.264");
    // The details still hold the 1080p variant, so the new label shows that a variant set later on
    // the download takes over.
    d.setVariant(MediaVariant{"4K", QString("4K"), QString("H.265"), {}, {}, false});
    EXPECT_EQ(SubscriptionPageLogic::progress(d).label, "4K, H.265");

    const MediaSite motion = MediaSite::make("motionworship", "Motion Worship", MediaSite::Kind::motionWorship, QUrl("https://m.test/"));
    SubscriptionDownload m(motion, nullptr, std::nullopt, clock);
    // With no details yet, the post id is read from the p parameter of the page address. Once the
    // details carry a "post" id, as below, that one wins: 77 instead of 4521.
    m.context.pageURL = QUrl("https://m.test/?p=4521");
    EXPECT_EQ(SubscriptionPageLogic::progress(m).post, "4521");
    details.ids["post"] = "77";
    m.setDetails(details);
    EXPECT_EQ(SubscriptionPageLogic::progress(m).post, "77");
}

}  // namespace lumora::pagelogic
