/*
 * Checks the look of shared interface parts: the application's style, its message and about boxes,
 * popovers, and the label and menu that shorten their text. Check marks are painted into small
 * images and judged by their pixels, while widgets are read through palette, text and tool tip.
 * The message boxes use the style installed on the running application, whereas the contrast test
 * makes its own. The shortening tests show a host and run the event loop, because the text follows
 * the width the layout hands out.
 */
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/kit/ElidedComboBox.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Style.h"
#include "ui/main/AboutBox.h"
#include "ui/paste/Popover.h"

using namespace lumora;

namespace {

// The largest difference in grey between what `draw` paints and the background it paints on.
int standsOut(QStyle& style, QStyle::PrimitiveElement element, QStyle::State state, const QColor& background) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QStyleOptionButton option;
    // The mark gets 16 × 16 in the middle of the image and leaves a border of 4 pixels of plain
    // background, which adds 0 to the result.
    option.rect = QRect(4, 4, 16, 16);
    option.state = state;
    option.palette = darkPalette();
    QPainter p(&image);
    style.drawPrimitive(element, &option, &p);
    p.end();
    // One pixel is enough to set the result, so this measures the strongest contrast in the mark
    // and not how much of it stands out.
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) most = std::max(most, std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())));
    return most;
}

}  // namespace

TEST(LumoraStyle, TheApplicationDrawsInIt) {
    // The cast gives null for any other style, so this fails if the test program starts without
    // installing it.
    EXPECT_NE(qobject_cast<LumoraStyle*>(QApplication::style()), nullptr);
}

// Fusion's boxes are a shade off the dark panels; these must show on panels, rows and alternate rows.
TEST(LumoraStyle, CheckBoxesAndRadioButtonsStandOutOnEveryDarkBackground) {
    LumoraStyle style;
    // least is on the grey scale of 0 to 255: on a background of grey 40, a least of 80 asks for
    // some pixel of 120 or more. The disabled box may be fainter but must still reach 30.
    struct Case {
        const char* what;
        QStyle::PrimitiveElement element;
        QStyle::State state;
        int least;
    } cases[] = {
        {"check box, off", QStyle::PE_IndicatorCheckBox, QStyle::State_Enabled | QStyle::State_Off, 80},
        {"check box, on", QStyle::PE_IndicatorCheckBox, QStyle::State_Enabled | QStyle::State_On, 80},
        {"check box, part", QStyle::PE_IndicatorCheckBox, QStyle::State_Enabled | QStyle::State_NoChange, 80},
        {"check box, off, disabled", QStyle::PE_IndicatorCheckBox, QStyle::State_Off, 30},
        {"table check, off", QStyle::PE_IndicatorItemViewItemCheck, QStyle::State_Enabled | QStyle::State_Off, 80},
        {"table check, on", QStyle::PE_IndicatorItemViewItemCheck, QStyle::State_Enabled | QStyle::State_On, 80},
        {"radio button, off", QStyle::PE_IndicatorRadioButton, QStyle::State_Enabled | QStyle::State_Off, 80},
        {"radio button, on", QStyle::PE_IndicatorRadioButton, QStyle::State_Enabled | QStyle::State_On, 80},
    };
    for (const Case& c : cases)
        for (const QColor& background : {Color::appBackground(), Color::panel(), Color::raised()}) {
            SCOPED_TRACE(std::string(c.what) + " on " + background.name().toStdString());
            EXPECT_GE(standsOut(style, c.element, c.state, background), c.least);
        }
    // On and off look different.
    const auto picture = [&](QStyle::State state) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Color::panel());
        QStyleOptionButton option;
        option.rect = QRect(4, 4, 16, 16);
        option.state = state;
        QPainter p(&image);
        style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p);
        return image;
    };
    EXPECT_NE(picture(QStyle::State_Enabled | QStyle::State_On), picture(QStyle::State_Enabled | QStyle::State_Off));
}

TEST(LumoraStyle, MessageBoxesShowTheConsolesOwnSymbols) {
    struct Case {
        QMessageBox::Icon icon;
        QString symbol;
        QColor color;
    } cases[] = {
        {QMessageBox::Information, "info.circle", Color::accent()},
        {QMessageBox::Warning, "exclamationmark.triangle.fill", Color::warning()},
        {QMessageBox::Critical, "xmark.octagon.fill", Color::alert()},
        {QMessageBox::Question, "questionmark.circle", Color::accent()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol.toStdString());
        // The name is checked first, so that a missing symbol is reported as such and not as a
        // difference between pictures.
        ASSERT_TRUE(Icons::has(c.symbol));
        QMessageBox box(c.icon, "Title", "Text");
        const QPixmap shown = box.iconPixmap();
        ASSERT_FALSE(shown.isNull());
        // The expected symbol is drawn at the width the box chose, so the test fixes no icon size.
        // Both images go to one format because QImage does not count pictures in different formats
        // as equal.
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                  Icons::pixmap(c.symbol, c.color, shown.width()).toImage().convertToFormat(QImage::Format_ARGB32));
    }
    // Their buttons say what they do in words, without the desktop theme's stock pictures.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);
}

TEST(AboutBox, SaysWhatLumoraIsBesideItsOwnSymbol) {
    // The box comes back as a bare pointer and no parent was passed in, so the test takes
    // ownership and deletes it.
    std::unique_ptr<QMessageBox> box(makeAboutBox("Lumora 1.2"));
    EXPECT_EQ(box->windowTitle(), "About Lumora");
    EXPECT_EQ(box->text(), "Lumora 1.2\nLighting control over Art-Net and sACN.");
    EXPECT_EQ(box->iconPixmap().toImage(), Icons::pixmap("light.overhead.right.fill", Color::accent(), 64).toImage());
}

// What a popover holds keeps the text colour: its edge is drawn, not inherited as the text's colour,
// which made the arrows of its spin boxes vanish.
TEST(Popover, ItsContentKeepsTheTextColour) {
    QWidget anchor;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* spin = new QDoubleSpinBox;
    auto* label = new QLabel("Fade");
    column->addWidget(spin);
    column->addWidget(label);
    Popover pop(content, &anchor);
    // The palettes are read after the popover has taken the content in, since a widget inherits
    // colours from its parent and a wrong one would only then reach the spin box and label. The
    // casts give the list a single element type.
    for (QWidget* w : {content, static_cast<QWidget*>(spin), static_cast<QWidget*>(label)}) {
        EXPECT_EQ(w->palette().color(QPalette::WindowText), Color::textPrimary()) << w->metaObject()->className();
        EXPECT_EQ(w->palette().color(QPalette::ButtonText), Color::textPrimary()) << w->metaObject()->className();
    }
    EXPECT_EQ(pop.palette().color(QPalette::Window), Color::panel());
}

TEST(ElidedLabel, EndsInAnEllipsisWhereTheRoomRunsOutAndTellsTheWholeInItsTip) {
    QWidget host;
    auto* row = new QVBoxLayout(&host);
    // Without margins the label gets the host's whole width, so the 90 and 600 pixels below are
    // its own room.
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new ElidedLabel("Front wash stage left over the choir");
    row->addWidget(label);
    // Not laid out yet: the whole text, whatever width a label has before its layout gives it one.
    EXPECT_EQ(label->text(), "Front wash stage left over the choir");

    host.resize(90, 30);
    host.show();
    QApplication::processEvents();
    EXPECT_TRUE(label->isElided());
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    // Taking off the one ellipsis character must leave the start of the full text: the cut is made
    // at the end, not in the middle.
    EXPECT_TRUE(QString("Front wash stage left over the choir").startsWith(label->text().chopped(1)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_EQ(label->toolTip(), "Front wash stage left over the choir");

    host.resize(600, 30);
    QApplication::processEvents();
    EXPECT_FALSE(label->isElided());
    EXPECT_EQ(label->text(), "Front wash stage left over the choir");
    EXPECT_TRUE(label->toolTip().isEmpty());

    // No events are processed after this, so the new text has to be fitted at once and not at the
    // next layout.
    label->setFullText("Spot");
    EXPECT_EQ(label->text(), "Spot");
    EXPECT_EQ(label->fullText(), "Spot");
}

// A menu button in a narrow column cut its text through a letter; it ends in "…" instead and draws
// what it says it shows.
TEST(ElidedComboBox, ShortensItsTextToTheFieldAndKeepsItWholeWhenThereIsRoom) {
    QWidget host;
    auto* row = new QVBoxLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    auto* menu = new ElidedComboBox;
    menu->addItem("Black between videos on the balcony screen");
    row->addWidget(menu);
    host.resize(110, 30);
    host.show();
    QApplication::processEvents();
    // shownText() is what gets painted and currentText() is the item. Frame and arrow take part of
    // the 110 pixels, so the test checks the form of the cut text and not its length.
    const QString shown = menu->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(menu->currentText().startsWith(shown.chopped(1)));
    EXPECT_EQ(menu->currentText(), "Black between videos on the balcony screen") << "the item itself is kept";

    host.resize(700, 30);
    QApplication::processEvents();
    EXPECT_EQ(menu->shownText(), menu->currentText());
}
