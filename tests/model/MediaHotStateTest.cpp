/*
 * Builds a hot state for each kind, with and without a copy fraction, and compares the label an
 * operator reads. Symbol and help text are only required to be present and free of one platform
 * word, so their wording can change without touching the rows.
 */
#include <gtest/gtest.h>

#include "model/media/MediaHotState.h"

using namespace lumora;

TEST(MediaHotStates, sayWhereTheFileIsInTheOperatorsWords) {
    struct Row {
        MediaHotState state;
        const char* label;
    };
    const Row rows[] = {
        {MediaHotState::copying(0.426), "Copying 43%"},
        {MediaHotState::copying(0.005), "Copying 1%"},  // a half rounds away from zero
        {MediaHotState::copying(0.0), "Copying 0%"},
        {MediaHotState::copying(1.0), "Copying 100%"},
        {MediaHotState::copying(), "Copying…"},
        {MediaHotState::of(MediaHotState::Kind::onThisComputer), "On this computer"},
        {MediaHotState::of(MediaHotState::Kind::waiting), "Waiting to copy"},
        {MediaHotState::of(MediaHotState::Kind::remoteOnly), "Only on the share"},
        {MediaHotState::of(MediaHotState::Kind::unavailable), "Not on this computer; its share is away"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.state.label(), QString::fromUtf8(row.label));
        EXPECT_FALSE(row.state.symbolName().isEmpty());
        EXPECT_FALSE(row.state.help().isEmpty());
        EXPECT_FALSE(row.state.help().contains(QStringLiteral("Mac")));
    }
    // The fraction affects the label alone; a running copy shares its help text with a waiting
    // one.
    EXPECT_EQ(MediaHotState::copying(0.5).help(), MediaHotState::of(MediaHotState::Kind::waiting).help());
}
