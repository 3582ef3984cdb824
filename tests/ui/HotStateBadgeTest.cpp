/*
 * Checks the badge that says where a media file's copy stands. hotStateBadgeLook turns a state
 * into symbol, colour, optional text and help, or into nothing, and is tested by itself against a
 * table. HotStateBadge is then given states through setState and asked for its size, visibility
 * and tooltip. Last, each state is drawn on a small tile and the six tiles are saved as one
 * picture, which stays on disk when LUMORA_UI_SNAPSHOTS names a folder.
 */
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/media/HotStateBadge.h"

using namespace lumora;

namespace {

using Kind = MediaHotState::Kind;

TEST(HotStateBadgeLook, EachStateHasItsSymbolColourTextAndHelp) {
    const QString copyingHelp =
        "Being copied to this computer, since the show uses it. Until it's here it plays from the share.";
    struct Case {
        MediaHotState state;
        QString symbol;
        QColor color;
        std::optional<QString> text;
        QString help;
    };
    // A fraction is shown as a whole per cent, rounded: 0.426 gives 43%. With no fraction the text
    // is the word alone, and std::nullopt means the badge has a symbol but no text. The help is a
    // short title, a full stop, then the longer sentence.
    const Case cases[] = {
        {MediaHotState::copying(0.426), "arrow.down.circle", QColor(34, 211, 238), "43%", "Copying 43%. " + copyingHelp},
        {MediaHotState::copying(), "arrow.down.circle", QColor(34, 211, 238), "Copying…", "Copying…. " + copyingHelp},
        {MediaHotState::of(Kind::waiting), "clock", QColor(34, 211, 238), std::nullopt, "Waiting to copy. " + copyingHelp},
        {MediaHotState::of(Kind::onThisComputer), "internaldrive", QColor(52, 211, 153), std::nullopt,
         "On this computer. A copy is on this computer's own disk: it plays even if the share is away."},
        {MediaHotState::of(Kind::remoteOnly), "externaldrive.connected.to.line.below", QColor(152, 166, 179),
         std::nullopt, "Only on the share. Only on the share. Once the show uses it, a copy comes to this computer."},
        {MediaHotState::of(Kind::unavailable), "exclamationmark.triangle", QColor(251, 191, 36), std::nullopt,
         "Not on this computer; its share is away. Not on this computer, and the share it's on can't be reached now."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help.toStdString());
        const auto look = hotStateBadgeLook(c.state, true);
        // Stops here on an empty look, since the lines below read through it.
        ASSERT_TRUE(look);
        EXPECT_EQ(look->symbol, c.symbol);
        EXPECT_EQ(look->color, c.color);
        EXPECT_EQ(look->text, c.text);
        EXPECT_EQ(look->help, c.help);
        EXPECT_TRUE(Icons::has(c.symbol)) << "our own drawing of it";
    }
}

TEST(HotStateBadgeLook, ACopyHereShowsNothingUnlessAskedTo) {
    EXPECT_FALSE(hotStateBadgeLook(MediaHotState::of(Kind::onThisComputer), false));
    EXPECT_TRUE(hotStateBadgeLook(MediaHotState::of(Kind::waiting), false));

    HotStateBadge badge;
    badge.setState(MediaHotState::of(Kind::onThisComputer), false);
    // An empty hint as well as a hidden widget, so code that sizes the badge by its hint leaves no
    // gap.
    EXPECT_EQ(badge.sizeHint(), QSize(0, 0)) << "takes no room";
    EXPECT_TRUE(badge.isHidden());
    badge.setState(MediaHotState::copying(0.5), false);
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.toolTip().left(12), "Copying 50%.");
    // Kept before the state changes, as the hint follows the current state.
    const QSize withText = badge.sizeHint();
    badge.setState(MediaHotState::of(Kind::waiting), false);
    EXPECT_LT(badge.sizeHint().width(), withText.width()) << "only copying has a text";
    EXPECT_GT(badge.sizeHint().height(), 0);
}

// A tile as the media panel shows it, with the badge in its top-leading corner.
QWidget* tile(const MediaHotState& state, const QString& caption, QColor picture) {
    // The tile has no parent yet; the grid it's added to gives it one, and with that an owner.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* pictureArea = new QLabel;
    pictureArea->setFixedSize(160, 90);
    pictureArea->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(picture.name()));
    auto* badge = new HotStateBadge(pictureArea);
    badge->setState(state, true);
    // The badge is a child of the picture but in no layout, so it's placed by hand, and sized
    // after setState because its hint depends on the state.
    badge->move(0, 0);
    badge->resize(badge->sizeHint());
    column->addWidget(pictureArea);
    auto* text = new QLabel(caption);
    text->setStyleSheet(QStringLiteral("color: #98A6B3;"));
    column->addWidget(text);
    return box;
}

TEST(HotStateBadgeSnapshot, DrawsEachState) {
    QTemporaryDir temp;
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    const QString folder = kept.isEmpty() ? temp.path() : kept;
    QDir().mkpath(folder);
    auto host = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(host.get());
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(12);
    const std::pair<MediaHotState, QString> states[] = {
        {MediaHotState::copying(0.426), "Copying 43%"},
        {MediaHotState::copying(), "Copying…"},
        {MediaHotState::of(Kind::waiting), "Waiting to copy"},
        {MediaHotState::of(Kind::onThisComputer), "On this computer"},
        {MediaHotState::of(Kind::remoteOnly), "Only on the share"},
        {MediaHotState::of(Kind::unavailable), "Share away"},
    };
    const QColor pictures[] = {QColor(0xC9, 0xD6, 0xE3), QColor(0x3B, 0x2F, 0x5E), QColor(0xE8, 0xB0, 0x5C),
                               QColor(0x1F, 0x4E, 0x3D), QColor(0xF4, 0xF1, 0xEA), QColor(0x4A, 0x1C, 0x1C)};
    int i = 0;
    for (const auto& [state, caption] : states) {
        // Three to a row: i = 4 lands in row 1, column 1. Three tiles of 160, two gaps and two
        // margins of 12 make 528, which fits the 540 asked for below.
        grid->addWidget(tile(state, caption, pictures[i]), i / 3, i % 3);
        ++i;
    }
    // Takes the host over, so neither it nor the grid may be used after this.
    writeSnapshot(std::move(host), "hot-state-badges.png", folder, 540, 250, std::chrono::milliseconds(0));
    const QImage picture(folder + "/hot-state-badges.png");
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 540);
}

}  // namespace
