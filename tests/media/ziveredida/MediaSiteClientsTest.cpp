/*
 * Pins down two choices made per media site: whether an answer counts as a download, and which
 * describer supplies the details of one. The first is a pure function, run over a table of
 * addresses, types and flags. The second runs against a fetcher that finds nothing, so the result
 * shows what each kind of site can tell from the context alone, and the fetcher's count shows how
 * many requests it tried first.
 */
#include <gtest/gtest.h>

#include "media/ziveredida/MediaSiteClients.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"

namespace lumora {
namespace {

// Answers every request at once with a 404, counting them.
class NothingFetcher : public MediaSiteFetching {
public:
    int asked = 0;
    void fetch(const MediaSiteRequest&, std::function<void(MediaSiteFetched)> done) override {
        ++asked;
        // The answer arrives before fetch returns, so a describer that asks several times in a row
        // has finished by the time its caller looks.
        done({MediaSiteResponse::make(404, {}, {}), {}});
    }
};

TEST(MediaSiteClients, WhichAnswersAreDownloads) {
    const MediaSite mw = MediaSite::motionWorship(), ziv = MediaSite::zivEredida();
    const MediaSite custom = MediaSite::custom(QUrl("https://c.test/"));
    const QUrl preview("https://www.motionworship.example/prv/clip.mp4");
    const QUrl fileLink("https://app.ziveredida.example/assets/0e6a4c1b-2f3d-4a5b-8c9d-0123456789ab/files/"
                        "9f8e7d6c-5b4a-4c3d-8e2f-abcdef012345/download");
    struct Case {
        const char* what;
        // A reference is enough, since the sites are locals declared above the table and outlive
        // it.
        const MediaSite& site;
        std::optional<QUrl> url;
        std::optional<QString> mime;
        bool attachment, canShow, download;
    } cases[] = {
        {"a preview, even as an attachment", mw, preview, QString("video/mp4"), true, false, false},
        {"the same address elsewhere", custom, preview, QString("video/mp4"), false, true, true},
        {"cannot show", custom, QUrl("https://c.test/x"), QString("text/plain"), false, false, true},
        {"capital video", custom, QUrl("https://c.test/x"), QString("VIDEO/MP4"), false, true, true},
        {"octet stream", custom, std::nullopt, QString("application/octet-stream"), false, true, true},
        {"a page", custom, QUrl("https://c.test/"), QString("text/html"), false, true, false},
        {"a ZivEredida file link as HTML", ziv, fileLink, QString("text/html"), false, true, true},
        {"that link on another site", custom, fileLink, QString("text/html"), false, true, false},
        {"no type", custom, std::nullopt, std::nullopt, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mediaSiteWantsDownload(c.site, c.url, c.mime, c.attachment, c.canShow), c.download);
    }
}

TEST(MediaSiteClients, EachKindHasItsDescriber) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    // Only a file name and a headline are given, with no link and no site data, so a describer has
    // to work from the headline or ask.
    MediaDownloadContext context;
    context.suggestedFilename = "Calm_Waters_HD.mp4";
    MediaPageInfo page;
    page.headline = "Calm Waters | Site";
    context.page = page;
    struct Case {
        MediaSite site;
        std::optional<QString> readBy;
        int asked;
    } cases[] = {
        {MediaSite::custom(QUrl("https://c.test/"), QString("Site")), QString("page"), 0},
        {MediaSite::zivEredida(), QString("page"), 0},
        {MediaSite::motionWorship(), std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site.id.toStdString());
        NothingFetcher fetcher;
        // The outer optional tells whether the callback ran, the inner one whether it brought
        // details. Finding nothing is a valid answer; never answering fails the test.
        std::optional<std::optional<MediaDownloadDetails>> answer;
        describeMediaDownload(context, c.site, fetcher, scheduler, [&](auto d) { answer = d; });
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer ? std::optional((*answer)->readBy) : std::nullopt, c.readBy);
        EXPECT_EQ(fetcher.asked, c.asked);
    }
}

}  // namespace
}  // namespace lumora
