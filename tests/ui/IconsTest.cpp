/*
 * Makes the status pill faces from OutputPillTexts and checks that Icons can draw the symbol each
 * one names, in the colour asked for, and that an unknown name gives a null pixmap.
 */
#include <QImage>
#include <gtest/gtest.h>

#include "model/show/OutputSettings.h"
#include "ui/kit/Icons.h"
#include "ui/kit/OutputPillTexts.h"

using namespace lumora;

TEST(Icons, EverySymbolThePillsNameIsDrawnInTheColourAsked) {
    OutputSettings output;
    DMXOutput::Status status;
    std::vector<StatusPillFace> faces{OutputPillTexts::conflictsFace(2), OutputPillTexts::nodesFace(2)};
    // Four faces, one for each mix of enabled and error, since the symbol may differ between them.
    for (bool enabled : {false, true})
        for (bool error : {false, true}) {
            output.enabled = enabled;
            status.lastError = error ? std::optional<QString>("x") : std::nullopt;
            faces.push_back(OutputPillTexts::statusFace(output, status));
        }
    for (const StatusPillFace& face : faces) {
        ASSERT_TRUE(face.symbol);
        SCOPED_TRACE(face.symbol->toStdString());
        EXPECT_TRUE(Icons::has(*face.symbol));
        const QImage picture = Icons::pixmap(*face.symbol, QColor(0xFB, 0xBF, 0x24), 28).toImage();
        ASSERT_EQ(picture.size(), QSize(28, 28));
        // One pixel of the exact colour is enough, as smoothed edges are blended with what lies
        // behind them.
        bool inColour = false;
        for (int y = 0; y < 28 && !inColour; ++y)
            for (int x = 0; x < 28 && !inColour; ++x) inColour = picture.pixelColor(x, y) == QColor(0xFB, 0xBF, 0x24);
        EXPECT_TRUE(inColour);
    }
    EXPECT_FALSE(Icons::has("no.such.symbol"));
    EXPECT_TRUE(Icons::pixmap("no.such.symbol", Qt::white, 16).isNull());
}
