/*
 * Covers the review of a fixture profile read from a chart in two layers: the rules as plain
 * functions on a profile, then the view that applies them through its widgets. A small builder
 * makes the same four-channel profile with one to three modes, so that rows, summaries and footers
 * can be predicted from it. The view tests type into its fields, click its buttons and read the
 * result back from the rows and from the view's own copy of the profile. Saving goes to a callback
 * of the test, which decides the outcome.
 */
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "fixtures/BuiltInProfiles.h"
#include "ui/chart/ChartImportView.h"
#include "ui/chart/ChartReviewRules.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/Snapshot.h"

using namespace lumora;
namespace Rules = ChartReviewRules;

namespace {

using Slots = std::vector<std::optional<QString>>;

// Ranges lie back to back, ten values wide: for three of them 0–9, 10–19 and 20–29, all named "r".
// More than 25 would run past 255.
ChannelDef reviewChannel(const QString& name, ChannelFunction f, int ranges = 0, std::optional<int> cell = std::nullopt,
                         std::optional<QString> fineOf = std::nullopt) {
    ChannelDef c;
    c.name = name;
    c.function = f;
    c.cell = cell;
    c.fineOf = std::move(fineOf);
    for (int i = 0; i < ranges; ++i) c.capabilities.push_back(Capability{i * 10, i * 10 + 9, Capability::Kind::other, "r"});
    return c;
}

// A chart's draft: Dimmer with its fine byte, Red, a macro of three ranges; one to three modes.
FixtureProfile reviewProfile(int modes) {
    // The four channels are there whatever the number of modes; a mode merely names some of them
    // in its slots. That is why the footers below count 4 channels even where Standard is the one
    // mode and uses just two.
    FixtureProfile p;
    p.id = "chart/acme-par";
    p.manufacturer = "Acme";
    p.model = "Par";
    p.source = FixtureProfile::Source::chart;
    // The map key has to equal the channel's name, because modes and fine links find a channel by
    // that name.
    for (const ChannelDef& c : {reviewChannel("Dimmer", ChannelFunction::intensity),
                                reviewChannel("Dimmer fine", ChannelFunction::intensity, 0, std::nullopt, "Dimmer"),
                                reviewChannel("Red", ChannelFunction::red, 0, 4),
                                reviewChannel("Macro", ChannelFunction::colorMacro, 3)})
        p.channels[c.name] = c;
    // The last two slots are the two ways of being unused: no name at all, and the name of a
    // channel that does not exist.
    p.modes.push_back({"Standard", {"Dimmer", "Red", std::nullopt, "Gone"}});
    if (modes > 1) p.modes.push_back({"Extended", {"Dimmer", "Dimmer fine", "Red", "Macro"}});
    if (modes > 2) p.modes.push_back({"Basic", {"Red"}});
    return p;
}

// A row has either a name field or an unused label, and nameField() is null for an unused slot.
// Tests that edit a row must therefore pick one with a channel.
QStringList slotNames(const ChartImportView& view) {
    QStringList out;
    for (const ChannelReviewRow* row : view.rows()) out << (row->nameField() ? row->nameField()->text() : row->unusedLabel()->text());
    return out;
}

// Numbered from 1, so the last line of a shortened list tells how many were left out.
QStringList warnings(int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << QStringLiteral("Warning %1.").arg(i);
    return out;
}

}  // namespace

TEST(ChartReviewRules, SummariesFootersAndWarnings) {
    struct Case {
        ChannelDef channel;
        const char* summary;
    };
    // The order of precedence is what these cases fix. A fine byte names its coarse channel and
    // drops the rest, though "Pan fine" has a cell and two ranges; a cell and ranges are joined;
    // the full 0–255 stands only where there is none of these.
    const std::vector<Case> cases{
        {reviewChannel("Pan fine", ChannelFunction::pan, 2, 3, "Pan"), "fine byte of Pan"},
        {reviewChannel("Red 4", ChannelFunction::red, 3, 4), "cell 4 \u00b7 3 ranges"},
        {reviewChannel("Gobo", ChannelFunction::gobo, 1), "1 ranges"},
        {reviewChannel("Red 2", ChannelFunction::red, 0, 2), "cell 2"},
        {reviewChannel("Dimmer", ChannelFunction::intensity), "0\u2013255"},
    };
    for (const Case& c : cases) EXPECT_EQ(Rules::rangeSummary(c.channel), QString::fromUtf8(c.summary)) << c.summary;
    // One line for each range, with its bounds and its name, which the view later uses as the
    // tooltip of the summary.
    EXPECT_EQ(Rules::rangeHelp(reviewChannel("Gobo", ChannelFunction::gobo, 2)), "0\u20139 r\n10\u201319 r");

    EXPECT_EQ(Rules::footer(reviewProfile(1)), "1 mode \u00b7 4 channels");
    EXPECT_EQ(Rules::footer(reviewProfile(3)), "3 modes \u00b7 4 channels");
    EXPECT_EQ(Rules::footer(FixtureProfile{}), "0 modes \u00b7 0 channels");
    // The entry counts slots, not channels: twelve empty slots still read 12ch.
    EXPECT_EQ(Rules::modeEntry({"Standard", Slots(12)}), "Standard \u00b7 12ch");

    // Eight warnings are the most shown whole. With nine, the ninth line gives way to the count of
    // what is left, so both the input and the output have nine lines.
    EXPECT_EQ(Rules::warningLines(warnings(8)).size(), 8);
    EXPECT_EQ(Rules::warningLines(warnings(8)).back(), "\u2022 Warning 8.");
    const QStringList nine = Rules::warningLines(warnings(9));
    ASSERT_EQ(nine.size(), 9);
    EXPECT_EQ(nine[7], "\u2022 Warning 8.");
    EXPECT_EQ(nine[8], "and 1 more");
    EXPECT_TRUE(Rules::warningLines({}).isEmpty());
}

TEST(ChartReviewRules, RenamesFollowEveryLinkOrChangeNothing) {
    struct Case {
        const char* typed;
        bool renamed;
    };
    // The typed name is trimmed before it is judged: "Dimmer " is the old name again, tabs and
    // spaces alone are blank, "Red" belongs to another channel, and the tabs around Master are
    // dropped.
    for (const Case c : {Case{"Dimmer ", false}, Case{"Red", false}, Case{" \t ", false}, Case{"", false}, Case{"\tMaster\t", true}}) {
        SCOPED_TRACE(c.typed);
        FixtureProfile p = reviewProfile(2);
        const FixtureProfile before = p;
        EXPECT_EQ(Rules::rename(p, "Dimmer", c.typed), c.renamed);
        if (!c.renamed) {
            // The whole profile is compared, so a refused rename that had already changed one link
            // would fail here.
            EXPECT_EQ(p, before);
            continue;
        }
        // A rename has to reach four places: the map key, the channel's own name, the fine link
        // that points to it, and the slots in every mode. The empty slot and "Gone" keep their
        // places, since a slot's position is its address.
        EXPECT_FALSE(p.channels.count("Dimmer"));
        EXPECT_EQ(p.channels.at("Master").name, "Master");
        EXPECT_EQ(p.channels.at("Dimmer fine").fineOf, "Master");
        EXPECT_EQ(p.modes[0].channels, (Slots{"Master", "Red", std::nullopt, "Gone"}));
        EXPECT_EQ(p.modes[1].channels, (Slots{"Master", "Dimmer fine", "Red", "Macro"}));
    }
    // A new meaning leaves the ranges alone: the macro keeps its three after it becomes a colour
    // wheel.
    FixtureProfile p = reviewProfile(1);
    Rules::setFunction(p, "Macro", ChannelFunction::colorWheel);
    EXPECT_EQ(p.channels.at("Macro").function, ChannelFunction::colorWheel);
    EXPECT_EQ(p.channels.at("Macro").capabilities.size(), 3u);

    for (const char* model : {"", "  \t"}) {
        p.model = model;
        EXPECT_FALSE(Rules::canSave(p)) << model;
    }
    // The model is the one name required. A leading space does not make it blank, and the
    // manufacturer may be empty.
    p.model = " X";
    p.manufacturer = "";
    EXPECT_TRUE(Rules::canSave(p));
}

TEST(ChartReview, OneModeShowsNoPickerAndThreeModesPickOne) {
    ChartImportView one(reviewProfile(1), {}, "Acme.pdf", {}, "Standard");
    EXPECT_EQ(one.modePicker(), nullptr);
    EXPECT_EQ(one.warningsBox(), nullptr);
    EXPECT_EQ(one.footerLabel()->text(), "1 mode \u00b7 4 channels");
    // A slot without a name, or with a name the profile has no channel of, is unused.
    EXPECT_EQ(slotNames(one), (QStringList{"Dimmer", "Red", "Unused", "Unused"}));
    EXPECT_EQ(one.rows()[1]->summary()->text(), "cell 4");

    ChartImportView three(reviewProfile(3), {}, "Acme.pdf", {}, "Standard");
    ASSERT_NE(three.modePicker(), nullptr);
    QStringList entries;
    for (int i = 0; i < three.modePicker()->count(); ++i) entries << three.modePicker()->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Standard \u00b7 4ch", "Extended \u00b7 4ch", "Basic \u00b7 1ch"}));
    EXPECT_EQ(three.footerLabel()->text(), "3 modes \u00b7 4 channels");

    // A name and a meaning changed under one mode show under the others at once.
    three.rows()[0]->nameField()->setText("Master");
    // setText does not emit editingFinished, so the signal that commits the name is sent by hand.
    emit three.rows()[0]->nameField()->editingFinished();
    // The picker's items carry the function as an int, so the lookup needs the same cast.
    three.rows()[1]->meaningPicker()->setCurrentIndex(three.rows()[1]->meaningPicker()->findData(int(ChannelFunction::amber)));
    // The rows are asked for again after the switch, since they now stand for the slots of another
    // mode: Red moves from row 1 to row 2.
    three.modePicker()->setCurrentIndex(1);
    EXPECT_EQ(three.mode(), "Extended");
    EXPECT_EQ(slotNames(three), (QStringList{"Master", "Dimmer fine", "Red", "Macro"}));
    // Dimmer fine has no slot in Standard, so this shows that the rename reached a channel not on
    // screen at the time.
    EXPECT_EQ(three.rows()[1]->summary()->text(), "fine byte of Master");
    EXPECT_EQ(three.rows()[2]->meaningPicker()->currentData().toInt(), int(ChannelFunction::amber));
    EXPECT_EQ(three.rows()[3]->summary()->text(), "3 ranges");
    EXPECT_EQ(three.rows()[3]->summary()->toolTip(), plainToolTip("0\u20139 r\n10\u201319 r\n20\u201329 r"));
}

TEST(ChartReview, EightWarningsShowWholeAndNineCountTheLast) {
    ChartImportView eight(reviewProfile(1), warnings(8), "Acme.pdf", {}, "");
    EXPECT_EQ(eight.warningTexts().size(), 8);
    EXPECT_EQ(eight.warningTexts().back(), "\u2022 Warning 8.");
    ChartImportView nine(reviewProfile(1), warnings(9), "Acme.pdf", {}, "");
    EXPECT_EQ(nine.warningTexts().size(), 9);
    EXPECT_EQ(nine.warningTexts().back(), "and 1 more");
}

// The callback counts its calls, so a Return that got through to the save action would show up as
// a save.
TEST(ChartReview, ReturnInANameRenamesAndNeverSaves) {
    int saves = 0;
    ChartImportView view(reviewProfile(2), {}, "Acme.pdf", [&](const FixtureProfile&) {
        ++saves;
        return ChartSaveOutcome{};
    }, "Standard");
    view.show();
    ChannelNameField* field = view.rows()[0]->nameField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "Red");
    QTest::keyClick(field, Qt::Key_Return);
    // Another channel's name: Dimmer stays.
    EXPECT_EQ(view.rows()[0]->nameField()->text(), "Dimmer");
    // Taken from rows() again, so the test does not depend on the old row having survived the
    // refused rename.
    field = view.rows()[0]->nameField();
    field->selectAll();
    // The trailing space is trimmed in the profile and in the field alike.
    QTest::keyClicks(field, "Master ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(view.profile().channels.count("Master"));
    EXPECT_EQ(view.rows()[0]->name(), "Master");
    EXPECT_EQ(view.rows()[0]->nameField()->text(), "Master");
}

TEST(ChartReview, ABlankModelHoldsTheSaveBack) {
    ChartImportView view(reviewProfile(1), {}, "Acme.pdf", {}, "");
    EXPECT_TRUE(view.saveButton()->isEnabled());
    // The save button follows the model as it is typed, with no editingFinished needed; an empty
    // maker does not hold it back.
    view.modelField()->setText(" \t ");
    EXPECT_FALSE(view.saveButton()->isEnabled());
    view.makerField()->setText("");
    view.modelField()->setText("Par 2");
    EXPECT_TRUE(view.saveButton()->isEnabled());
    view.kindPicker()->setCurrentIndex(view.kindPicker()->findData(int(FixtureKind::wash)));
    EXPECT_EQ(view.profile().kind, FixtureKind::wash);
    EXPECT_EQ(view.profile().model, "Par 2");
}

// A save that fails says why on the sheet, which stays open with its edits; a save the operator
// turns down says nothing; a save that works ends the sheet.
TEST(ChartReview, AFailingSaveKeepsTheSheetAndItsEdits) {
    // One outcome for each save click, used up in order. Another click on Save would need another
    // entry, because front() must not be called on an empty vector.
    std::vector<ChartSaveOutcome> outcomes{{false, "The profile “Acme Par” couldn’t be saved to the fixture library (No space left on device)."},
                                           {false, ""},
                                           {true, ""}};
    std::vector<FixtureProfile> handed;
    ChartImportView view(reviewProfile(1), {}, "Acme.pdf", [&](const FixtureProfile& p) {
        handed.push_back(p);
        // Copied before the erase, which would otherwise shift the next outcome into its place.
        const ChartSaveOutcome o = outcomes.front();
        outcomes.erase(outcomes.begin());
        return o;
    }, "");
    QSignalSpy dismissed(&view, &ChartImportView::dismissed);
    view.show();
    view.modelField()->setText("Par 64");
    view.saveButton()->click();
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_FALSE(view.problemLabel()->isHidden());
    EXPECT_EQ(view.problemLabel()->text(), "The profile “Acme Par” couldn’t be saved to the fixture library (No space left on device).");
    EXPECT_EQ(view.profile().model, "Par 64");
    // This refusal has no message, so the text of the failure before it has to go while the sheet
    // stays open.
    view.saveButton()->click();
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_TRUE(view.problemLabel()->isHidden());
    view.saveButton()->click();
    EXPECT_EQ(dismissed.count(), 1);
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed.back().model, "Par 64");
    // Cancel ends the sheet by the same signal as a good save. The view belongs to the test and
    // outlives the first dismissal, so the count goes from 1 to 2.
    view.cancelButton()->click();
    EXPECT_EQ(dismissed.count(), 2);
}

// Writes the review with one mode and eight warnings, and with three modes and nine, to look at.
TEST(ChartReviewSnapshot, OneAndThreeModes) {
    // Has to outlive the checks at the end, because the directory is deleted with this object.
    QTemporaryDir temp;
    const QString folder = uitest::keptPictures(temp);
    writeSnapshot(std::make_unique<ChartImportView>(reviewProfile(1), warnings(8), "Acme Par DMX chart.pdf", ChartSaveAction{}, "Standard"),
                  "chart-review-one-mode.png", folder, 700, 620, std::chrono::milliseconds(0));
    // Opened on Extended, so that the picture has a fine byte and a channel with ranges.
    writeSnapshot(std::make_unique<ChartImportView>(reviewProfile(3), warnings(9), "Acme Par DMX chart.pdf", ChartSaveAction{}, "Extended"),
                  "chart-review-three-modes.png", folder, 700, 620, std::chrono::milliseconds(0));
    EXPECT_TRUE(QFileInfo::exists(folder + "/chart-review-one-mode.png"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/chart-review-three-modes.png"));
}

// Words from a PDF are shown as they are, never read as markup.
TEST(ChartReview, WordsFromTheChartAreNeverMarkup) {
    FixtureProfile p = reviewProfile(2);
    p.model = "<b>Par</b>";
    ChartImportView view(p, {"<img src=x> & <i>more</i>"}, "<u>chart</u>.pdf", {}, "");
    // Looks at every label rather than the known ones, so a label added later is covered too. Qt's
    // default text format guesses whether a text is rich text, hence the format has to be set to
    // plain.
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    // The bullet is added but nothing is escaped: plain text needs no escaping, and escapes would
    // show as typed.
    EXPECT_EQ(view.warningTexts(), QStringList{"\u2022 <img src=x> & <i>more</i>"});
    EXPECT_EQ(view.modelField()->text(), "<b>Par</b>");
}
