/*
 * Runs the Elation search tool against a local peer that plays the maker's site, and checks the
 * lines it prints and whether it succeeds. A test loads the peer with suggestions, product pages
 * and chart files, then calls runAgainst, which points the tool at the peer's address. The lines
 * follow the tool's steps, so a failure shows after whatever the earlier steps printed.
 */
#include "app/ElationMode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "support/ChartPdfs.h"
#include "support/FixtureSourcePeer.h"

using namespace lumora;
using namespace lumora::CLI;

namespace {

// Nests the list under resources, results and products, the shape in which the tool reads the
// site's suggestions.
QByteArray elationSuggest(const QList<std::array<QString, 3>>& products) {
    QJsonArray list;
    for (const auto& [handle, title, type] : products) list.append(QJsonObject{{"handle", handle}, {"title", title}, {"type", type}});
    return QJsonDocument(QJsonObject{{"resources", QJsonObject{{"results", QJsonObject{{"products", list}}}}}}).toJson();
}

// Four channels, the last one left for a warning-free read.
QByteArray elationChart() {
    chartpdf::DrawnPage page;
    const auto line = [&](double top, std::vector<std::pair<double, QString>> words) {
        for (auto& [x, text] : words) page.words.push_back({x, top, text});
    };
    line(40, {{250, "Elation"}, {295, "Spot"}, {330, "250"}});
    line(80, {{72, "Channel"}, {180, "Value"}, {250, "Function"}});
    const QStringList names{"Pan", "Tilt", "Dimmer", "Shutter"};
    double top = 96;
    // Words are placed by x so that the cells fall under the three headings, with rows 13 apart.
    for (int i = 0; i < 4; ++i, top += 13) line(top, {{76, QString::number(i + 1)}, {180, "0-255"}, {250, names[i]}});
    return chartpdf::drawPdf({page}).pdf;
}

struct ElationRun {
    bool ok = false;
    QStringList printed;
};

ElationRun runAgainst(const test::FixtureSourcePeer& peer, const QString& query) {
    ElationRun run;
    run.ok = runElation(query, [&](const QString& line) { run.printed << line; }, peer.site());
    return run;
}

TEST(ElationMode, PrintsTheProductsThenTheFirstChartsDraft) {
    test::FixtureSourcePeer peer;
    peer.suggestions["spot 250"] =
        elationSuggest({{"spot-250", "Spot 250", "Moving Heads"}, {"spot-250-xl", "Spot\n250 XL", ""}});
    peer.siteFiles["spot.pdf"] = elationChart();
    const QString chart = peer.site().toString() + "files/spot.pdf";
    peer.productPages["spot-250"] = QStringLiteral("<a href=\"%1\">DMX Traits</a>").arg(chart).toUtf8();
    // The capital and the double space still find the suggestions stored as spot 250.
    const ElationRun run = runAgainst(peer, "Spot  250");
    EXPECT_TRUE(run.ok);
    ASSERT_GE(run.printed.size(), 4) << run.printed.join("|").toStdString();
    // The line break inside the second title is dropped, so each product keeps to one line, and an
    // empty type leaves bare brackets.
    EXPECT_EQ(run.printed[0], "Spot 250 (Moving Heads)\nSpot250 XL ()");
    EXPECT_EQ(run.printed[1], "\nchart: " + chart);
    EXPECT_TRUE(run.printed[2].startsWith("Elation Spot 250 \u2014 ")) << run.printed[2].toStdString();
    EXPECT_EQ(run.printed[3], "  Channel (4ch): Pan, Tilt, Dimmer, Shutter");
    for (qsizetype i = 4; i < run.printed.size(); ++i) EXPECT_TRUE(run.printed[i].startsWith("  ! ")) << run.printed[i].toStdString();
}

TEST(ElationMode, NothingFoundAndFailuresEndWithOne) {
    test::FixtureSourcePeer peer;
    ElationRun run = runAgainst(peer, "nothing here");
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.printed, (QStringList{"", "nothing found"}));

    peer.suggestions["wash"] = elationSuggest({{"wash", "Wash", ""}});
    run = runAgainst(peer, "wash");
    EXPECT_FALSE(run.ok);
    // The product is printed before its page turns out to be missing, so the failure comes second.
    EXPECT_EQ(run.printed, (QStringList{"Wash ()", "failed: Couldn't open Wash's page on Elation's site."}));

    // Now the search itself fails, so no product line comes before the failure.
    peer.overrides["site/search/suggest.json"] = test::WebPeer::Reply::refused(500);
    run = runAgainst(peer, "wash");
    EXPECT_EQ(run.printed, QStringList{"failed: Elation's site didn't answer."});
}

}  // namespace
