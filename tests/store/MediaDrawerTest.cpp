/*
 * Drives a MediaDrawer directly, without any view, and checks its state through its getters, the
 * settings store behind it and the changed signal. Loading takes the height from the store and
 * falls back to 250 for unusable values. Later assignments write back to the same store whether or
 * not the value differs, while the signal depends on a comparison. The remaining tests follow
 * opening, closing, the lit item and the query text, none of which need a store.
 */
#include "store/MediaDrawer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "model/show/SettingsStore.h"

namespace lumora::drawermodel {

// Counts the announcements of each field.
struct Heard {
    // The lambda captures this, so a Heard must stay where it was built and must outlive the last
    // change the drawer announces.
    explicit Heard(MediaDrawer& drawer) {
        QObject::connect(&drawer, &MediaDrawer::changed, [this](MediaDrawer::Field f) { fields.push_back(f); });
    }
    int count(MediaDrawer::Field f) const { return int(std::count(fields.begin(), fields.end(), f)); }
    std::vector<MediaDrawer::Field> fields;
};

TEST(MediaDrawer, StoredHeightsAndFlags) {
    struct Case {
        QVariant stored;
        double height;
    };
    const Case cases[] = {
        {QVariant(), 250},
        {0.0, 250},
        {-20.0, 250},
        {std::numeric_limits<double>::quiet_NaN(), 250},
        {420.0, 420},
        {900.0, 900},  // limits are the view's business
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        InMemorySettingsStore defaults;
        // An invalid QVariant is not stored, so the first case tests a missing key rather than an
        // empty value.
        if (c.stored.isValid()) defaults.setValue("mediaDrawerHeight", c.stored);
        MediaDrawer drawer;
        drawer.load(&defaults);
        EXPECT_EQ(drawer.height(), c.height);
        EXPECT_FALSE(drawer.shown());
    }
    MediaDrawer memoryOnly;
    memoryOnly.load(nullptr);
    EXPECT_EQ(memoryOnly.height(), 250);
    EXPECT_FALSE(memoryOnly.keepsDefaults());
}

TEST(MediaDrawer, WritesShownAndHeightOnEveryAssignmentButTellsOnlyChanges) {
    InMemorySettingsStore defaults;
    MediaDrawer drawer;
    drawer.load(&defaults);
    Heard heard(drawer);
    drawer.toggle();
    EXPECT_EQ(defaults.value("mediaDrawerShown"), QVariant(true));
    // Changes the stored value behind the drawer's back. Its own height is still 250, so the 1.0
    // can turn back into 250 only if an equal assignment writes too.
    defaults.setValue("mediaDrawerHeight", 1.0);
    drawer.setHeight(250);
    EXPECT_EQ(defaults.value("mediaDrawerHeight").toDouble(), 250.0);  // written again
    EXPECT_EQ(heard.count(MediaDrawer::Field::height), 0);
    drawer.setHeight(std::numeric_limits<double>::quiet_NaN());
    drawer.setHeight(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(heard.count(MediaDrawer::Field::height), 2);  // NaN is never equal
    // From no target, the four calls give a change, a repeat, a change of the second member alone
    // and a reset: three announcements.
    drawer.setTarget(BackdropTarget{"wall", std::nullopt});
    drawer.setTarget(BackdropTarget{"wall", std::nullopt});
    drawer.setTarget(BackdropTarget{"wall", QString("left")});
    drawer.setTarget(std::nullopt);
    EXPECT_EQ(heard.count(MediaDrawer::Field::target), 3);
}

TEST(MediaDrawer, ToggleAndOpenForSearch) {
    MediaDrawer drawer;
    drawer.setKind(MediaDrawerKind::videos);
    drawer.openForSearch();
    EXPECT_TRUE(drawer.shown());
    EXPECT_TRUE(drawer.wantsKeyboard());
    drawer.setText("blue");
    drawer.setLit(QString("a"));
    // A second call on an open drawer keeps the typed text and raises focus() from 1 to 2, so the
    // counter shows a repeated request that shown() cannot.
    drawer.openForSearch();
    EXPECT_EQ(drawer.focus(), 2);
    EXPECT_EQ(drawer.text(), "blue");

    // Closing drops the text and the lit item but keeps the kind. Reopening with toggle() neither
    // asks for the keyboard nor moves focus().
    drawer.toggle();
    EXPECT_FALSE(drawer.shown());
    EXPECT_TRUE(drawer.text().isEmpty());
    EXPECT_FALSE(drawer.lit());
    EXPECT_EQ(drawer.kind(), MediaDrawerKind::videos);
    drawer.toggle();
    EXPECT_TRUE(drawer.shown());
    EXPECT_FALSE(drawer.wantsKeyboard());
    EXPECT_EQ(drawer.focus(), 2);
}

TEST(MediaDrawer, MoveLitWalksWithoutWrapping) {
    const QStringList ids{"a", "b", "c"};
    struct Case {
        std::optional<QString> lit;
        int step;
        std::optional<QString> after;
    };
    // With nothing lit, or a lit id that has left the list, a positive step enters at "a" and any
    // other step, 0 included, at "c". At either end the lit item stays put.
    const Case cases[] = {
        {std::nullopt, 1, "a"}, {std::nullopt, -1, "c"}, {"b", 1, "c"}, {"c", 1, "c"},
        {"a", -1, "a"},         {"gone", 1, "a"},        {"gone", -1, "c"}, {std::nullopt, 0, "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lit.value_or("none").toStdString() + " " + std::to_string(c.step));
        MediaDrawer drawer;
        drawer.setLit(c.lit);
        drawer.moveLit(c.step, ids);
        EXPECT_EQ(drawer.lit(), c.after);
    }
    MediaDrawer drawer;
    drawer.setLit(QString("b"));
    // An empty list leaves the lit id alone instead of clearing it.
    drawer.moveLit(1, {});
    EXPECT_EQ(drawer.lit(), QString("b"));
}

TEST(MediaDrawer, QueryAndKindNames) {
    MediaDrawer drawer;
    // White space alone is no query, line breaks included.
    drawer.setText("  \n ");
    EXPECT_FALSE(drawer.hasQuery());
    drawer.setText(" blue ");
    EXPECT_TRUE(drawer.hasQuery());
    // Names are matched with their case, so "Loops" finds nothing.
    EXPECT_EQ(mediaDrawerKindFromText("loops"), MediaDrawerKind::loops);
    EXPECT_EQ(mediaDrawerKindFromText("Loops"), std::nullopt);
    EXPECT_EQ(mediaDrawerKindFromText("ALL"), std::nullopt);
    EXPECT_EQ(rawText(MediaDrawerKind::pictures), "pictures");
}

}  // namespace lumora::drawermodel
