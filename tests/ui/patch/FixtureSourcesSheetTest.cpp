/*
 * Tests the sheet that adds fixtures to a show and the builder it opens, from typed text, dropped
 * files and picked rows through to the profile saved in the library. A shared rig owns the store,
 * a fake peer standing in for the online catalogues and the maker's site, and the queue of delayed
 * work; each test that needs them builds its own. Helpers make small fixture files, a drawn PDF
 * chart and the site's search replies. Delayed searches move only when a test runs the queue,
 * while downloads and PDF reading finish in the event loop, so those tests wait on the sheet's own
 * state before checking results.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "fixtures/FixtureLibrary.h"
#include "support/ChartPdfs.h"
#include "support/FakeNetwork.h"
#include "support/FixtureSourcePeer.h"
#include "support/ManualClock.h"
#include "support/QuietStore.h"
#include "store/ShowStore.h"
#include "ui/chart/ChartImportView.h"
#include "ui/kit/Snapshot.h"
#include "ui/inspector/CellLayoutEditor.h"
#include "ui/patch/AddFixtureSheet.h"
#include "ui/patch/FixtureBuilderSheet.h"
#include "ui/stage/StageToolbar.h"

using namespace lumora;

namespace {

// A store whose library is a folder of this test's own, and the sheet's waits in a queue the test runs.
struct SourcesRig {
    // The environment is handed the addresses of the rig's own members, so the rig has to stay
    // where it was built and outlive the store.
    SourcesRig() {
        ShowStore::Options options;
        options.library = std::make_unique<FixtureLibrary>(folder.filePath("Profiles"));
        ShowStore::Environment env;
        env.settings = &settings;
        env.uptime = &clock;
        env.tasks = &tasks;
        env.network = &network;
        store = std::make_unique<ShowStore>(std::move(options), std::move(env));
    }
    FixtureLibrary& library() { return store->library(); }

    // A sheet over the peer's catalogues and site, its pause driven by hand.
    std::unique_ptr<AddFixtureSheet> sheet(bool online = true) {
        // The two callbacks below capture the rig, so a sheet must be destroyed before it. Tests
        // get this by declaring the rig first, since locals are destroyed in reverse order.
        auto s = std::make_unique<AddFixtureSheet>(*store, std::nullopt);
        s->later = [this](int ms, std::function<void()> task) { waits.push_back({ms, std::move(task)}); };
        // Stands in for the question put to the user. It reads allowReplace when asked, so a test
        // can change the answer between two saves on the same sheet.
        s->confirmReplace = [this](const FixtureProfile&) {
            ++replaceAsked;
            return allowReplace;
        };
        // Without this block the sheet is given no catalogues or site, which suits tests that deal
        // only with local files or the builder.
        if (online) {
            FixtureSourceServers servers;
            servers.api = peer.api();
            servers.raw = peer.raw();
            servers.qlcOwner = test::FixtureSourcePeer::qlcOwner;
            servers.elationSite = peer.site();
            // The rig owns the catalogues and the site and the sheet gets plain pointers. A second
            // online sheet from the same rig replaces both objects, so an earlier online sheet
            // must be gone by then.
            catalogs = std::make_unique<FixtureCatalogs>(library(), servers, folder.filePath("cache"));
            site = std::make_unique<ElationSite>(peer.site());
            s->useSources(catalogs.get(), site.get());
        }
        return s;
    }
    void runWaits() {
        // The queue is emptied before any task runs, so a task that asks for another wait adds it
        // for the next call and doesn't disturb this loop. The clear() is needed because a
        // moved-from vector has no promised contents.
        auto now = std::move(waits);
        waits.clear();
        for (auto& [ms, task] : now) {
            // Only the site search is expected to use the sheet's delay, so any other length of
            // wait fails the test.
            EXPECT_EQ(ms, AddFixtureSheet::kElationPauseMs);
            task();
        }
    }
    // The name may hold folders, which are made as needed. They matter for JSON fixtures:
    // "acme/led-par.json" imports as "ofl/acme/led-par", so the maker's part of the id comes from
    // the folder. The file is closed when this returns, so its bytes are on disk before a sheet
    // opens it.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath("drops/" + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    bool inLibrary(const QString& id) {
        const auto& all = library().imported();
        return std::any_of(all.begin(), all.end(), [&](const FixtureProfile& p) { return p.id == id; });
    }

    // Members are destroyed from the bottom up, so the order here is a rule. The folder comes
    // first because the library and the download cache live in it and must be gone before it is
    // removed.
    QTemporaryDir folder;
    // This and the next three are lent to the store by pointer, so they stay declared above it.
    InMemorySettingsStore settings;
    ManualClock clock{1000};
    test::NoTasks tasks;
    FakeNetwork network;
    std::unique_ptr<ShowStore> store;
    test::FixtureSourcePeer peer;
    std::unique_ptr<FixtureCatalogs> catalogs;
    std::unique_ptr<ElationSite> site;
    // Each entry is a delay in milliseconds and the task to run after it; nothing runs until
    // runWaits().
    std::vector<std::pair<int, std::function<void()>>> waits;
    int replaceAsked = 0;
    bool allowReplace = true;
};

// One fixture with a single red channel and a "1ch" mode, enough for the importer to accept. The
// name goes into the JSON as it is, so it can't hold quotes or backslashes.
QByteArray sourcesOflFixture(const QString& name) {
    return QStringLiteral(R"({"name": "%1", "categories": ["Color Changer"],
        "availableChannels": {"Red": {"capability": {"type": "ColorIntensity", "color": "Red"}}},
        "modes": [{"name": "1ch", "channels": ["Red"]}]})")
        .arg(name)
        .toUtf8();
}

// Real definition bytes from the peer's folder. If the named file can't be opened, the first path
// the peer lists is used instead, so callers shouldn't rely on which fixture they get.
QByteArray realQxf() {
    QFile f(test::FixtureSourcePeer::qlcFolder() + "/Elation/Elation-SIXPAR-100.qxf");
    if (!f.open(QIODevice::ReadOnly)) {
        QFile any(test::FixtureSourcePeer::qlcFolder() + "/" + test::FixtureSourcePeer().qlcPaths().value(0));
        any.open(QIODevice::ReadOnly);
        return any.readAll();
    }
    return f.readAll();
}

// One page with a title, a header row and four channel rows. Words are placed one by one, and the
// rows reuse the header's x positions (180 and 250, with numbers at 76 under the 72 of "Channel")
// so that they line up as columns. Rows are 13 apart: tops at 96, 109, 122 and 135.
QByteArray sourcesChart() {
    chartpdf::DrawnPage page;
    const auto line = [&](double top, std::vector<std::pair<double, QString>> words) {
        for (auto& [x, text] : words) page.words.push_back({x, top, text});
    };
    line(40, {{250, "Elation"}, {295, "Spot"}, {330, "250"}});
    line(80, {{72, "Channel"}, {180, "Value"}, {250, "Function"}});
    const QStringList names{"Pan", "Tilt", "Dimmer", "Shutter"};
    double top = 96;
    for (int i = 0; i < 4; ++i, top += 13) line(top, {{76, QString::number(i + 1)}, {180, "0-255"}, {250, names[i]}});
    return chartpdf::drawPdf({page}).pdf;
}

// The search reply nests its products under resources, results and products; this wraps a single
// product that way. The handle is what rows and product pages are later looked up by.
QByteArray sourcesSuggest(const QString& handle, const QString& title) {
    QJsonArray list{QJsonObject{{"handle", handle}, {"title", title}, {"type", "Moving Heads"}}};
    return QJsonDocument(QJsonObject{{"resources", QJsonObject{{"results", QJsonObject{{"products", list}}}}}}).toJson();
}

// A row's text can run over several lines; only the part before the first line break is taken as
// its title.
QStringList rowTitles(const AddFixtureSheet& sheet) {
    QStringList titles;
    for (int i = 0; i < sheet.list()->count(); ++i) titles << sheet.list()->item(i)->text().section('\n', 0, 0);
    return titles;
}

// Saving needs a model that isn't just white space and at least one channel. The channels may
// belong to the cells alone, which is why two cells make an otherwise empty fixture savable again.
TEST(FixtureBuilderSheet, AFreshSheetAndItsSaveRules) {
    FixtureBuilder builder(LengthUnit::metric, {});
    EXPECT_EQ(builder.makerField()->text(), "Generic");
    EXPECT_EQ(builder.modelField()->text(), "");
    EXPECT_EQ(builder.kindPicker()->currentText(), label(FixtureKind::par));
    EXPECT_EQ(builder.channelList()->count(), 4);
    EXPECT_EQ(builder.cellsLabel()->text(), "One cell \u2014 not a pixel fixture");
    EXPECT_TRUE(builder.panTiltFields()->isHidden());
    EXPECT_EQ(builder.beamField()->text(), "25");
    EXPECT_FALSE(builder.saveButton()->isEnabled());
    EXPECT_EQ(builder.size(), QSize(680, 560));
    builder.modelField()->setText("  \t");
    EXPECT_FALSE(builder.saveButton()->isEnabled());
    builder.modelField()->setText("Par");
    EXPECT_TRUE(builder.saveButton()->isEnabled());
    // Goes from the last line to the first, because removing a line shifts the indexes of those
    // after it.
    for (int i = 3; i >= 0; --i) builder.removeChannel(i);
    EXPECT_FALSE(builder.saveButton()->isEnabled());
    builder.cellsStepper()->setValue(2);
    EXPECT_TRUE(builder.saveButton()->isEnabled());
}

TEST(FixtureBuilderSheet, CellsGrowTheSheetAndShowTheirCount) {
    FixtureBuilder builder(LengthUnit::metric, {});
    builder.show();
    EXPECT_TRUE(builder.cellsFirstBox()->isHidden());
    EXPECT_TRUE(builder.layoutButton()->isHidden());
    EXPECT_EQ(builder.channelList()->minimumHeight(), 220);
    builder.cellsStepper()->setValue(2);
    EXPECT_EQ(builder.size(), QSize(680, 720));
    EXPECT_EQ(builder.channelList()->minimumHeight(), 120);
    EXPECT_EQ(builder.cellsLabel()->text(), "2 cells (pixels)");
    EXPECT_FALSE(builder.cellsFirstBox()->isHidden());
    EXPECT_EQ(builder.layoutButton()->text(), "In a row\u2026");
    // Three channels per cell to start with: 2 cells x 3 = 6, plus the fixture's own 4, makes 10.
    EXPECT_EQ(builder.countLabel()->text(), "Each cell's channels, in order \u2014 6 channels for the cells, 10 in all");
    EXPECT_EQ(builder.cellsStepper()->maximum(), 170);
    EXPECT_EQ(builder.cellsStepper()->minimum(), 1);
    builder.addCellChannelButton()->click();
    EXPECT_EQ(builder.form().cellChannels.back().name, "Amber");
    builder.modelField()->setText("Bar");
    builder.cellsStepper()->setValue(170);
    // With Amber each cell has 4 channels, so 170 x 4 + 4 = 684, past 512. The model is filled in
    // beforehand so that the size is what keeps the save button off.
    EXPECT_TRUE(builder.countLabel()->text().endsWith(" \u2014 more than a universe's 512"));
    EXPECT_FALSE(builder.saveButton()->isEnabled());
    builder.cellsStepper()->setValue(1);
    EXPECT_TRUE(builder.countLabel()->isHidden());
    EXPECT_EQ(builder.form().cellChannels.size(), 4u);  // kept for when the cells come back
}

TEST(FixtureBuilderSheet, PanAndTiltFieldsFollowTheLines) {
    FixtureBuilder builder(LengthUnit::metric, {});
    builder.show();
    builder.addChannelButton()->click();
    EXPECT_EQ(builder.form().channels.back().name, "Channel 5");
    auto* row = builder.channelList()->itemWidget(builder.channelList()->item(4));
    auto* function = row->findChild<QComboBox*>("lineFunction");
    function->setCurrentIndex(function->findData(int(ChannelFunction::tilt)));
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
    // test has to emit it for the row to take the new function.
    emit function->activated(function->currentIndex());
    EXPECT_FALSE(builder.panTiltFields()->isHidden());
    builder.removeChannel(4);
    EXPECT_TRUE(builder.panTiltFields()->isHidden());
}

// Starting from Dimmer, Red, Green, Blue, moving index 3 to 0 gives Blue, Dimmer, Red, Green. The
// form and the row's widget are both checked, as the rows must be kept in step with the data.
TEST(FixtureBuilderSheet, LinesMoveAndAreNumberedAgain) {
    FixtureBuilder builder(LengthUnit::metric, {});
    builder.moveChannel(3, 0);
    QStringList names;
    for (const auto& row : builder.form().channels) names << row.name;
    EXPECT_EQ(names, (QStringList{"Blue", "Dimmer", "Red", "Green"}));
    auto* first = builder.channelList()->itemWidget(builder.channelList()->item(0));
    EXPECT_EQ(first->findChild<QLineEdit*>("lineName")->text(), "Blue");
    builder.moveChannel(0, 9);  // past the end: last
    EXPECT_EQ(builder.form().channels.back().name, "Blue");
}

TEST(FixtureBuilderSheet, TheLayoutPopoverChangesTheBuilderOnly) {
    SourcesRig rig;
    rig.store->addFixtures(builtInRGBPar(), builtInRGBPar().modes.front().name, 2, 1);
    // The show gets fixtures first and is copied, so that a layout change reaching it would show
    // up in the comparison at the end.
    const ShowFile before = rig.store->show();
    FixtureBuilder builder(LengthUnit::metric, {});
    builder.show();
    builder.cellsStepper()->setValue(8);
    QFrame* popover = builder.openLayoutPopover();
    ASSERT_TRUE(popover && builder.layoutEditor());
    // Emits the picker's signal in place of a click. With 8 cells, choice 1 gives a grid 3 across
    // and choice 3 the donut.
    emit builder.layoutEditor()->picker()->chosen(1);
    QApplication::processEvents();
    EXPECT_EQ(builder.form().layout, CellLayout::grid(3));
    EXPECT_EQ(builder.layoutButton()->text(), "3 across\u2026");
    emit builder.layoutEditor()->picker()->chosen(3);
    QApplication::processEvents();
    EXPECT_EQ(builder.layoutButton()->text(), "Donut\u2026");
    EXPECT_EQ(rig.store->show(), before);
    popover->close();
}

TEST(AddFixtureSources, ABuiltProfileIsSavedAndChosenAskingBeforeItReplacesOne) {
    SourcesRig rig;
    auto sheet = rig.sheet(false);
    FixtureBuilder* builder = sheet->openBuilder();
    builder->modelField()->setText("LED Bar 12");
    builder->saveProfile();
    QApplication::processEvents();
    // The id joins maker and model in lower case with hyphens: "Generic" and "LED Bar 12" become
    // generic-led-bar-12. That is why "led bar 12" below counts as the same fixture.
    EXPECT_TRUE(rig.inLibrary("custom/generic-led-bar-12"));
    ASSERT_TRUE(sheet->chosen());
    EXPECT_EQ(sheet->chosen()->id, "custom/generic-led-bar-12");
    EXPECT_FALSE(sheet->builderSheet());
    EXPECT_EQ(rig.replaceAsked, 0);

    // The same maker and model again: asked first; no keeps the sheet and the library as they were.
    rig.allowReplace = false;
    builder = sheet->openBuilder();
    builder->modelField()->setText("led bar 12");
    // A fifth channel makes the new profile's mode "5ch" where the saved one is "4ch", so the
    // mode's name tells which of the two the library holds.
    builder->addChannelButton()->click();
    builder->saveProfile();
    EXPECT_EQ(rig.replaceAsked, 1);
    EXPECT_TRUE(builder->isVisible());
    EXPECT_EQ(rig.library().imported().front().modes.front().name, "4ch");
    rig.allowReplace = true;
    // The builder stayed open after the refusal, so the same edits can be saved again. The
    // question is put a second time, and the library still ends with one profile, replaced and not
    // added.
    builder->saveProfile();
    EXPECT_EQ(rig.replaceAsked, 2);
    ASSERT_EQ(rig.library().imported().size(), 1u);
    EXPECT_EQ(rig.library().imported().front().modes.front().name, "5ch");
}

TEST(AddFixtureSources, FilesImportOneAfterAnother) {
    SourcesRig rig;
    auto sheet = rig.sheet(false);
    // The upper-case ending checks that the file's kind is recognised whatever the case.
    const QString qxf = rig.write("Elation/Fixture.QXF", realQxf());
    const QString json = rig.write("acme/led-par.json", sourcesOflFixture("LED Par"));
    const QString bad = rig.write("rig.qxf", "<nope/>");
    const QString notes = rig.write("notes.txt", "hello");

    // Something is chosen beforehand, so the check below shows that an import takes over the
    // choice; with several files, the last one imported is the one chosen.
    sheet->pick("generic");
    sheet->importFiles({qxf, json});
    // Needs no event loop: files of these kinds are done when importFiles() returns, unlike the
    // PDFs in the next test.
    EXPECT_FALSE(sheet->isImporting());
    ASSERT_EQ(rig.library().imported().size(), 2u);
    ASSERT_TRUE(sheet->chosen());
    EXPECT_EQ(sheet->chosen()->id, "ofl/acme/led-par");
    EXPECT_EQ(sheet->errorText(), "");

    sheet->importFiles({bad});
    EXPECT_EQ(sheet->errorText(), "rig.qxf: not a QLC+ fixture definition");
    sheet->importFiles({notes, json});
    EXPECT_EQ(sheet->errorText(), "");  // each file clears the line first
    sheet->importFiles({notes});
    // A file of another ending is tried as JSON, so plain text fails with a JSON message.
    EXPECT_TRUE(sheet->errorText().startsWith("notes.txt: not JSON")) << sheet->errorText().toStdString();

    // A large file of any other kind is refused before it is read.
    const QString video = rig.folder.filePath("drops/service.mp4");
    QFile big(video);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The cast keeps the shift in 64 bits, since 2 << 30 doesn't fit a 32-bit int. The result is 2
    // GiB, far over the 4 MB limit in the message.
    ASSERT_TRUE(big.resize(qint64(2) << 30));  // sparse
    big.close();
    sheet->importFiles({video});
    EXPECT_EQ(sheet->errorText(), "service.mp4: The file is too large to read (over 4 MB).");
    // Still two, although led-par.json was imported again: the same id takes the place of the
    // earlier profile.
    EXPECT_EQ(rig.library().imported().size(), 2u);
}

TEST(AddFixtureSources, APdfOpensTheReviewAndItsSaveChoosesTheProfile) {
    SourcesRig rig;
    auto sheet = rig.sheet(false);
    sheet->show();
    const QString chart = rig.write("Spot 250.PDF", sourcesChart());
    const QString broken = rig.write("broken.pdf", "not a pdf");
    sheet->importFiles({broken});
    // PDFs are read through the event loop, so the error and the review can be checked only once
    // isImporting() turns false.
    ASSERT_TRUE(test::runEventsUntil([&] { return !sheet->isImporting(); }));
    EXPECT_EQ(sheet->errorText(), "broken.pdf: That isn't a PDF this computer can read.");
    EXPECT_FALSE(sheet->reviewSheet());
    sheet->importFiles({chart});
    ASSERT_TRUE(test::runEventsUntil([&] { return !sheet->isImporting(); }));
    ChartImportView* review = sheet->reviewSheet();
    ASSERT_TRUE(review);
    EXPECT_TRUE(rig.library().imported().empty());  // nothing kept until it is saved
    review->save();
    ASSERT_TRUE(sheet->chosen());
    EXPECT_EQ(sheet->chosen()->id, review->profile().id);
    EXPECT_TRUE(rig.inLibrary(review->profile().id));

    // Two charts in one batch: the second is under review, the first kept nowhere.
    const QString second = rig.write("Wash 19.pdf", sourcesChart());
    const size_t kept = rig.library().imported().size();
    sheet->importFiles({chart, second});
    ASSERT_TRUE(test::runEventsUntil([&] { return !sheet->isImporting(); }));
    QApplication::processEvents();
    ASSERT_TRUE(sheet->reviewSheet());
    bool secondShown = false;
    // The file's name may be in any of the review's labels, so all of them are searched instead of
    // relying on one widget's name.
    for (QLabel* l : sheet->reviewSheet()->findChildren<QLabel*>()) secondShown |= l->text().contains("Wash 19.pdf");
    EXPECT_TRUE(secondShown);
    EXPECT_EQ(rig.library().imported().size(), kept);
}

TEST(AddFixtureSources, DroppedItemsThatAreNotLocalFilesAreSkipped) {
    SourcesRig rig;
    auto sheet = rig.sheet(false);
    // The sheet must be shown, because isVisible() on the overlay is false while its parent window
    // is hidden.
    sheet->show();
    const QString json = rig.write("acme/spot.json", sourcesOflFixture("Spot"));
    QMimeData data;
    // The web address comes first, to check that an unusable item doesn't stop the local file
    // after it from being imported.
    data.setUrls({QUrl("https://example.com/a.json"), QUrl::fromLocalFile(json)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sheet.get(), &enter);
    EXPECT_TRUE(sheet->dropOverlay()->isVisible());
    EXPECT_EQ(sheet->dropOverlay()->geometry(), sheet->rect());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers the drop before it returns, and JSON imports at once, so the library
    // can be checked without waiting.
    QApplication::sendEvent(sheet.get(), &drop);
    EXPECT_FALSE(sheet->dropOverlay()->isVisible());
    ASSERT_EQ(rig.library().imported().size(), 1u);
    EXPECT_EQ(sheet->chosen()->id, "ofl/acme/spot");
}

TEST(AddFixtureSources, TheSiteIsAskedOncePerPauseInTyping) {
    SourcesRig rig;
    rig.peer.suggestions["spot"] = sourcesSuggest("spot-250", "Spot 250");
    auto sheet = rig.sheet();
    for (const char* typed : {"s", "sp", "spo", "spot"}) sheet->searchField()->setText(typed);
    EXPECT_EQ(rig.waits.size(), 2u);  // "spo" and "spot"; shorter texts are never asked
    // Both waits run, but the one for "spo" finds that the text has since changed and asks
    // nothing. The count of one request below depends on this.
    rig.runWaits();
    EXPECT_EQ(sheet->elationState(), "searching\u2026");
    // The state is empty when there are products to list, and otherwise holds a message such as
    // "searching", "nothing matching" or "couldn't reach it".
    ASSERT_TRUE(test::runEventsUntil([&] { return !sheet->elationState(); }));
    EXPECT_EQ(rig.peer.requestsUnder("site/search/").size(), 1);
    ASSERT_EQ(sheet->elationProducts().size(), 1u);
    EXPECT_TRUE(rowTitles(*sheet).contains("Spot 250"));

    // Two characters clear the section at once, without a request.
    sheet->searchField()->setText("sp");
    EXPECT_TRUE(sheet->elationProducts().empty());
    EXPECT_FALSE(sheet->elationState());
    EXPECT_TRUE(rig.waits.empty());

    sheet->searchField()->setText("nothing");
    rig.runWaits();
    // Running the waits sets the state to searching at once, so this can't end early on what an
    // earlier search left behind.
    ASSERT_TRUE(test::runEventsUntil([&] { return sheet->elationState() != "searching\u2026"; }));
    EXPECT_EQ(sheet->elationState(), "nothing matching");
    // The override makes the search address fail with a 500, which must read differently from an
    // answer without products.
    rig.peer.overrides["site/search/suggest.json"] = test::WebPeer::Reply::refused(500);
    sheet->searchField()->setText("nothing at all");
    rig.runWaits();
    ASSERT_TRUE(test::runEventsUntil([&] { return sheet->elationState() != "searching\u2026"; }));
    EXPECT_EQ(sheet->elationState(), "couldn't reach it");
}

TEST(AddFixtureSources, AProductRowsChartOpensTheReview) {
    SourcesRig rig;
    rig.peer.suggestions["spot 250"] = sourcesSuggest("spot-250", "Spot 250");
    rig.peer.siteFiles["spot-250-dmx.pdf"] = sourcesChart();
    // The link is built from the peer's own address so the download stays local. Its file name has
    // to match the key in siteFiles above, and the address must end in a slash for the path to
    // join up.
    rig.peer.productPages["spot-250"] =
        QStringLiteral("<a href=\"%1files/spot-250-dmx.pdf\">DMX Traits</a>").arg(rig.peer.site().toString()).toUtf8();
    rig.peer.productPages["wash"] = "<p>no chart</p>";
    auto sheet = rig.sheet();
    sheet->show();
    sheet->searchField()->setText("spot 250");
    rig.runWaits();
    ASSERT_TRUE(test::runEventsUntil([&] { return !sheet->elationProducts().empty(); }));
    EXPECT_TRUE(sheet->pick("elation:spot-250"));
    EXPECT_EQ(sheet->fetchingChart(), "spot-250");
    EXPECT_FALSE(sheet->pick("elation:spot-250"));  // rows wait while a chart is fetched
    // Fetching covers the product's page, the PDF it links to and reading that PDF; all of it has
    // to end before the review exists.
    ASSERT_TRUE(test::runEventsUntil([&] { return !sheet->fetchingChart(); }, 60000));
    ChartImportView* review = sheet->reviewSheet();
    ASSERT_TRUE(review) << sheet->errorText().toStdString();
    EXPECT_EQ(review->profile().id, "chart/elation-spot-250");
    EXPECT_TRUE(review->findChildren<QLabel*>().size() > 0);
    bool sourceShown = false;
    for (QLabel* l : review->findChildren<QLabel*>()) sourceShown |= l->text().contains("Elation's site (spot-250-dmx.pdf)");
    EXPECT_TRUE(sourceShown);

    // Called directly, since "wash" was not among the search results and so has no row to pick.
    sheet->fetchChart({"wash", "Wash", ""});
    ASSERT_TRUE(test::runEventsUntil([&] { return !sheet->fetchingChart(); }));
    EXPECT_EQ(sheet->errorText(),
              "Wash: Wash's page has no DMX chart to download. Its user manual may have one \u2014 drop the PDF here.");
}

TEST(AddFixtureSources, CatalogueRowsDownloadAndTheSheetMayCloseMeanwhile) {
    SourcesRig rig;
    // Set before the sheet is made, because the catalogue listing is loaded from what the peer
    // offers at that point.
    rig.peer.oflFiles = {{"elation/fuze-par.json", sourcesOflFixture("Fuze Par")}, {"elation/gone.json", {}}};
    auto sheet = rig.sheet();
    ASSERT_TRUE(test::runEventsUntil([&] { return !rig.catalogs->loadingCatalog(); }));
    // An empty search lists the catalogue's "elation" entries.
    EXPECT_TRUE(rowTitles(*sheet).contains("Fuze Par"));
    // Has to match the catalogue's own entry field by field, as its id is used to find the row to
    // pick.
    const CatalogEntry fuze{FixtureProfile::Source::openFixtureLibrary, "elation", "Fuze Par", "elation/fuze-par.json"};
    EXPECT_TRUE(sheet->pick("catalog:" + fuze.id()));
    EXPECT_EQ(sheet->downloading(), fuze.id());
    // Catalogue rows are found by the key stored with each item, not by title. All of them must be
    // disabled while one download runs, not just the row picked.
    for (int i = 0; i < sheet->list()->count(); ++i)
        if (sheet->list()->item(i)->data(Qt::UserRole + 1).toString().startsWith("catalog:"))
            EXPECT_FALSE(sheet->list()->item(i)->flags() & Qt::ItemIsEnabled);
    ASSERT_TRUE(test::runEventsUntil([&] { return !sheet->downloading(); }));
    ASSERT_TRUE(sheet->chosen());
    EXPECT_EQ(sheet->chosen()->id, "ofl/elation/fuze-par");

    // The entry is in the listing but its file is refused, which gives the sheet a failed download
    // to report by name and status.
    rig.peer.overrides["raw/OpenLightingProject/open-fixture-library/master/fixtures/elation/gone.json"] =
        test::WebPeer::Reply::refused(404);
    sheet->downloadEntry({FixtureProfile::Source::openFixtureLibrary, "elation", "Gone", "elation/gone.json"});
    ASSERT_TRUE(test::runEventsUntil([&] { return !sheet->downloading(); }));
    EXPECT_EQ(sheet->errorText(), "Gone: download failed (404)");

    // Closed while a download runs: no crash, and the profile is still saved.
    rig.peer.oflFiles["acme/late.json"] = sourcesOflFixture("Late");
    sheet->downloadEntry({FixtureProfile::Source::openFixtureLibrary, "Acme", "Late", "acme/late.json"});
    // The catalogues belong to the rig and live on, so the download can finish without the sheet.
    // With the sheet gone, the library is the only place left to watch.
    sheet.reset();
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.inLibrary("ofl/acme/late"); }));
}

}  // namespace

namespace {

// Pictures are kept only when the environment variable names a folder. Otherwise they go to the
// temporary one, which the caller must keep alive until it has finished with the files.
QString sourcesPictureFolder(const QTemporaryDir& temp) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (kept.isEmpty()) return temp.path();
    QDir().mkpath(kept);
    return kept;
}

// Draws four pictures: search results, the drop overlay, and the builder with and without cells.
// Nothing is compared with a stored picture; two of the files are read back to check that an image
// was written.
TEST(FixtureSourcesSnapshots, TheSheetsOnlineSectionsAndTheBuilderDraw) {
    QTemporaryDir temp;
    const QString folder = sourcesPictureFolder(temp);
    SourcesRig rig;
    rig.peer.oflFiles = {{"elation/fuze-par-z120.json", sourcesOflFixture("Fuze Par Z120")},
                         {"chauvet-dj/slimpar-56.json", sourcesOflFixture("SlimPAR 56")}};
    rig.peer.manufacturers = R"({"elation": {"name": "Elation Professional"}, "chauvet-dj": {"name": "Chauvet DJ"}})";
    rig.peer.suggestions["fuze"] = QJsonDocument(QJsonObject{{"resources", QJsonObject{{"results", QJsonObject{{"products", QJsonArray{
        QJsonObject{{"handle", "fuze-wash-500"}, {"title", "Fuze Wash 500"}, {"type", "Moving Heads"}},
        QJsonObject{{"handle", "fuze-par-z120"}, {"title", "Fuze Par Z120 IP"}, {"type", "Wash Lights"}},
    }}}}}}}).toJson();
    auto sheet = rig.sheet();
    ASSERT_TRUE(test::runEventsUntil([&] { return !rig.catalogs->loadingCatalog(); }));
    sheet->searchField()->setText("fuze");
    rig.runWaits();
    // Waits for the products as well as the catalogue, so that both online sections have rows when
    // the picture is drawn.
    ASSERT_TRUE(test::runEventsUntil([&] { return !sheet->elationProducts().empty(); }));
    AddFixtureSheet* shown = sheet.get();
    // The snapshot takes ownership of the sheet, so it can't be used after this; the next picture
    // needs a new one.
    writeSnapshot(std::move(sheet), "patch-add-sources.png", folder, 900, 760);
    EXPECT_FALSE(QImage(QDir(folder).filePath("patch-add-sources.png")).isNull());
    (void)shown;

    auto dropping = rig.sheet(false);
    dropping->resize(AddFixtureSheet::kSize);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/chart.pdf")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // No drop follows, so the overlay is still up when the picture is taken.
    QApplication::sendEvent(dropping.get(), &enter);
    writeSnapshot(std::move(dropping), "patch-add-drop.png", folder, 900, 760);

    // The empty callback is spelled out as Save{} because make_unique can't deduce a type from
    // bare braces. Nothing is saved here.
    auto builder = std::make_unique<FixtureBuilder>(LengthUnit::metric, FixtureBuilder::Save{});
    builder->modelField()->setText("LED Bar 12");
    builder->addChannelButton()->click();
    builder->cellsStepper()->setValue(12);
    // The sizes match the builder's own: 720 high with cells and 560 without.
    writeSnapshot(std::move(builder), "patch-builder-cells.png", folder, 680, 720);
    auto plain = std::make_unique<FixtureBuilder>(LengthUnit::metric, FixtureBuilder::Save{});
    writeSnapshot(std::move(plain), "patch-builder.png", folder, 680, 560);
    EXPECT_FALSE(QImage(QDir(folder).filePath("patch-builder.png")).isNull());
}

}  // namespace
