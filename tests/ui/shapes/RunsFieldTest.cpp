// The runs field: what a typed runs text commits, and what it shows afterwards.
#include <gtest/gtest.h>

#include "ui/shapes/RunsField.h"

using namespace lumora;

TEST(RunsField, CommitsReadableTextsTidiedAndSnapsBackFromOthers) {
    struct Case {
        const char* typed;
        std::optional<std::vector<int>> committed;  // none: nothing written
        const char* shown;
    } cases[] = {
        {"12 cells", std::vector<int>{12}, "12"},
        {"-5", std::vector<int>{5}, "5"},
        {"3.5", std::vector<int>{3, 5}, "3, 5"},
        {"8 12 16", std::vector<int>{8, 12, 16}, "8, 12, 16"},
        {"8/12/16", std::vector<int>{8, 12, 16}, "8, 12, 16"},
        {"", std::nullopt, "1, 6"},
        {"0, 6", std::nullopt, "1, 6"},
        {"513", std::nullopt, "1, 6"},
        {"4\u00BD", std::nullopt, "1, 6"},
        {"99999999999999999999", std::nullopt, "1, 6"},
        {"1,6", std::nullopt, "1, 6"},  // the same runs: shown tidy, nothing written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::optional<std::vector<int>> written;
        RunsField field({1, 6}, [&](const std::vector<int>& runs) { written = runs; });
        field.setText(QString::fromUtf8(c.typed));
        emit field.editingFinished();
        EXPECT_EQ(written, c.committed);
        EXPECT_EQ(field.text(), QString::fromUtf8(c.shown));
    }
    QString many;
    for (int i = 0; i < 65; ++i) many += QStringLiteral("2 ");
    std::optional<std::vector<int>> written;
    RunsField field({1, 6}, [&](const std::vector<int>& runs) { written = runs; });
    field.setText(many);
    emit field.editingFinished();
    EXPECT_EQ(written, std::nullopt);
    EXPECT_EQ(field.text(), "1, 6");
    EXPECT_EQ(field.placeholderText(), "1, 6, 12");
    // Runs changed elsewhere (an undo) show at once while the field is not being typed in.
    field.setRuns({24});
    EXPECT_EQ(field.text(), "24");
}
