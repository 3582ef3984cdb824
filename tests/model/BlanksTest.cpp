#include "model/core/Blanks.h"

#include <QString>
#include <gtest/gtest.h>

#include "model/look/RGB.h"
#include "model/scenes/SceneNames.h"
#include "model/rig/Truss.h"

using namespace lumora;

// Every reader that trims blanks agrees on what a blank is: tab and the space separators, not line
// breaks nor invisible format characters.
TEST(Blanks, HexColoursSceneBaseNamesAndTrussNamesTrimTheSameSet) {
    struct Case {
        const char16_t* around;
        bool blank;
    } cases[] = {
        {u" ", true},       {u"\t", true},      {u"\u00A0", true}, {u"\u202F", true}, {u"\u2003", true},
        {u"\u3000", true},  {u" \u00A0\t", true}, {u"\n", false},  {u"\r", false},    {u"\u200B", false},
        {u"\uFEFF", false},
    };
    for (const auto& c : cases) {
        const QString around = QStringView(c.around).toString();
        SCOPED_TRACE(QString::number(around.front().unicode(), 16).toStdString());
        EXPECT_EQ(trimBlanks(QString(around + "x" + around)) == u"x", c.blank);
        EXPECT_EQ(RGB::fromHex(around + "#ff8000" + around).has_value(), c.blank);
        EXPECT_EQ(SceneNames::baseName(around + "Holy Spirit" + around + " - [Key of D]") == "holy spirit", c.blank);
        Truss t;
        t.kind = Truss::Kind::pipe;
        t.name = around + around;
        EXPECT_EQ(t.displayName() == "Pipe", c.blank);
    }
    EXPECT_EQ(trimBlanks(u"\u00A0 \t"), u"");
    EXPECT_EQ(trimBlanks(u"a \u00A0b"), u"a \u00A0b");  // inner blanks stay
}
