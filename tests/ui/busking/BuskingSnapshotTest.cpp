// Pictures of the busking window's cards in their other states, written to a test folder
// (LUMORA_UI_SNAPSHOTS keeps them to look at). Each must open as a picture of its size with
// something drawn in it.
#include <gtest/gtest.h>

#include <set>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "BuskingRig.h"
#include "ui/busking/BuskingView.h"
#include "ui/busking/DraftOptions.h"
#include "ui/busking/LastHeardCard.h"
#include "ui/busking/MappingEditor.h"
#include "ui/busking/MappingsCard.h"
#include "ui/busking/MessageEditor.h"
#include "ui/busking/NewMappingCard.h"
#include "ui/busking/PaintPicker.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/kit/Snapshot.h"

namespace lumora::busking_snapshot_test {

using buskingtest::BuskingRig;

// Uses the temporary folder, which goes away with the test, unless the variable names one to keep.
// mkpath also creates missing parent folders and accepts one that is already there.
QString buskingPictureFolder(const QTemporaryDir& temp) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (kept.isEmpty()) return temp.path();
    QDir().mkpath(kept);
    return kept;
}

TEST(BuskingSnapshot, CardsInTheirOtherStates) {
    QTemporaryDir temp;
    const QString folder = buskingPictureFolder(temp);
    BuskingRig rig;
    const BuskMapping program{QUuid::createUuid(), {MidiMessage::Kind::programChange, 0, 3},
                              BuskAction{BuskAction::Color{{0, 0, 1}, "Blue", std::nullopt}}, rig.group("Washes")};
    // A gobo slot of a fixture type that has left the show: the editor opens on the rig's wheel.
    const BuskMapping goneWheel{QUuid::createUuid(), {MidiMessage::Kind::note, 0, 62},
                                BuskAction{BuskAction::Pick{"gone", "Gobo", 0, "Open"}}, BuskTarget{BuskTarget::All{}}};
    // Stored before any shot is made, because the shots look these mappings up by id.
    rig.store().storeLearned({program, goneWheel}, std::nullopt);

    struct Shot {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        QSize size;
    };
    // The entries are functions, so a widget is built only when its turn comes and sees the store
    // as it is then. All of them share the one rig and run in list order, so a mapping that one
    // shot stores is there for the next.
    const std::vector<Shot> shots{
        {"busking-new-gradient.png",
         [&] {
             auto card = std::make_unique<NewMappingCard>(&rig.store());
             card->options()->paintPicker()->modePicker()->segment(2)->click();
             // Index 3 is Sweep, which only a gradient offers, so the mode has to be clicked
             // before the value.
             card->options()->paintPicker()->valuePicker()->segment(3)->click();
             return card;
         },
         {720, 420}},
        {"busking-new-white.png",
         [&] {
             auto card = std::make_unique<NewMappingCard>(&rig.store());
             card->options()->paintPicker()->modePicker()->segment(0)->click();
             return card;
         },
         {720, 420}},
        {"busking-new-pick.png",
         [&] {
             auto card = std::make_unique<NewMappingCard>(&rig.store());
             // The picker settles on the gobo wheel with no slot chosen, so the picture shows the
             // card before anything can be learned.
             card->chooseKind(DraftKind::pick);
             return card;
         },
         {720, 220}},
        {"busking-mappings-removed.png",
         [&] {
             const BuskMapping level{QUuid::createUuid(), {MidiMessage::Kind::controlChange, 0, 7},
                                     BuskAction{BuskAction::GrandMaster{}}, BuskTarget{BuskTarget::All{}}};
             rig.store().storeLearned({level}, std::nullopt);
             auto card = std::make_unique<MappingsCard>(&rig.store());
             card->removeOne(program.id);
             // The card rebuilds its rows after the event in hand, so without this the picture
             // could still show the removed row.
             BuskingRig::settle();
             return card;
         },
         {720, 200}},
        {"busking-editor-refused.png",
         [&] {
             auto editor = std::make_unique<MappingEditor>(&rig.store(), program.id);
             editor->chooseKind(DraftKind::flash);
             editor->messageEditor()->typeNumber("300");
             return editor;
         },
         {470, 320}},
        {"busking-editor-gone-wheel.png", [&] { return std::make_unique<MappingEditor>(&rig.store(), goneWheel.id); }, {700, 300}},
        {"busking-last-heard-no-midi.png",
         [&] {
             // In order: the connected sources, the output other programs can send to, the outputs
             // present and whether MIDI runs. The last returns false, which gives the card its
             // line about MIDI not running.
             BuskingDevices devices{[] { return std::vector<QString>{}; }, [] { return std::nullopt; },
                                    [] { return std::vector<QString>{}; }, [] { return false; }};
             return std::make_unique<LastHeardCard>(&rig.store(), devices, [] { return Date{100}; });
         },
         {720, 170}},
    };
    for (const Shot& shot : shots) {
        writeSnapshot(shot.make(), shot.name, folder, shot.size.width(), shot.size.height(), std::chrono::milliseconds(0));
        // Reads the written file back, so a picture that was never saved or can't be decoded shows
        // up as a null image. The assertion then stops the test, as the checks below need pixels.
        const QImage picture(folder + "/" + shot.name);
        ASSERT_FALSE(picture.isNull()) << shot.name;
        // Shot sizes are multiplied by the picture's own pixel ratio: at ratio 1, a 720 by 420
        // shot must be exactly that many pixels.
        EXPECT_EQ(picture.size(), shot.size * picture.devicePixelRatio());
        std::set<QRgb> seen;
        // Every seventh pixel each way is enough and keeps this quick: a 720 by 420 picture gives
        // 103 by 60, or 6180, samples.
        for (int y = 0; y < picture.height(); y += 7)
            for (int x = 0; x < picture.width(); x += 7) seen.insert(picture.pixel(x, y));
        // A blank card would give a single colour. At least nine are asked for, so a plain
        // background with a frame doesn't pass for content.
        EXPECT_GT(seen.size(), 8u) << shot.name << " has something drawn in it";
    }
}

}  // namespace lumora::busking_snapshot_test
