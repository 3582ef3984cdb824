/*
 * Pins each scene type's JSON name, label, symbol and colour, and the two ways of reading a type:
 * a lenient one for text and a strict one for JSON.
 */
#include "model/scenes/SceneType.h"

#include <gtest/gtest.h>

#include "model/json/Json.h"

using namespace lumora;

TEST(SceneType, LabelsSymbolsAndColours) {
    struct Case {
        SceneType type;
        const char* name;
        const char* label;
        const char* symbol;
        int r, g, b;
    } cases[] = {
        {SceneType::worship, "worship", "Worship", "music.note", 245, 158, 11},
        {SceneType::speaking, "speaking", "Speaking", "person.wave.2.fill", 59, 130, 246},
        {SceneType::video, "video", "Music / Video", "play.rectangle.fill", 139, 92, 246},
    };
    // Rows are matched to sceneTypeNames by index, so the table has to keep that order.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sceneTypeNames[i].value, c.type);
        EXPECT_EQ(toJson(c.type), QJsonValue(c.name));
        EXPECT_EQ(sceneTypeFromJson(QJsonValue(c.name)), c.type);
        EXPECT_EQ(label(c.type), QString::fromUtf8(c.label));
        EXPECT_EQ(symbol(c.type), QString::fromUtf8(c.symbol));
        // The table holds channels from 0 to 255 and RGB takes fractions of one, so 245 becomes
        // about 0.961.
        EXPECT_EQ(color(c.type), (RGB{c.r / 255.0, c.g / 255.0, c.b / 255.0}));
    }
}

TEST(SceneType, ReadsTextTrimmedAndLowerCased) {
    struct Case {
        std::optional<QString> text;
        std::optional<SceneType> type;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QString("worship"), SceneType::worship},
        {QString(" SPEAKING\n"), SceneType::speaking},
        {QString("\tVideo "), SceneType::video},
        {QString("   "), std::nullopt},
        {QString(""), std::nullopt},
        {QString("sermon"), std::nullopt},
        {QString("wor ship"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)").toStdString());
        EXPECT_EQ(sceneTypeFromText(c.text), c.type);
    }
    // The JSON reader neither trims nor changes case, so "Worship" throws here though the text
    // reader would take it.
    EXPECT_THROW(sceneTypeFromJson(QJsonValue("Worship")), JsonError);
}
