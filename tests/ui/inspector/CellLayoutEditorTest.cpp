/*
 * Checks the editor that arranges a fixture's cells as a row, a grid or a shape and sets their
 * length. EditorOwner closes the loop: a pick goes through layoutWritten into the owner's layout
 * and straight back into the editor by display. The tests pick by segment number or type into a
 * field, then compare what the owner holds with what the widgets show.
 */
#include "ui/inspector/CellLayoutEditor.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "ui/kit/CommitFields.h"
#include "ui/shapes/CellShapeFields.h"
#include "ui/stage/StageToolbar.h"

using namespace lumora;

namespace {

// An owner as the builder is: it keeps the layout and length, and shows them again after each write.
struct EditorOwner {
    CellLayout layout = CellLayout::row();
    double length = 1.0;
    std::vector<CellLayout> writes;
    CellLayoutEditor editor;

    explicit EditorOwner(int count, CellLayout start = CellLayout::row()) : layout(start), editor(count, LengthUnit::metric) {
        // The callbacks capture this, so an owner has to stay at the address where it was built.
        editor.layoutWritten = [this](const CellLayout& l) {
            layout = l;
            writes.push_back(l);
            editor.display(layout, length);
        };
        editor.lengthWritten = [this](double v) {
            length = v;
            editor.display(layout, length);
        };
        editor.display(layout, length);
    }
    // Emits the picker's signal by hand, then runs queued events so that late widget changes are
    // done before a test looks at the fields.
    void choose(int segment) {
        emit editor.picker()->chosen(segment);
        QApplication::processEvents();
    }
};

TEST(CellLayoutEditor, GridColumnsAndTheirLabel) {
    struct Case {
        int count;
        int columns;
        const char* label;
        int maximum;
    };
    // The expected columns fit the square root of the count, rounded up and never below 2: 24
    // gives 5, and 24 cells at 5 across need 5 rows. The maximum is the count, but at least 2.
    const Case cases[] = {{1, 2, "2 across, 1 down", 2}, {0, 2, "2 across, 0 down", 2}, {24, 5, "5 across, 5 down", 24},
                          {3, 2, "2 across, 2 down", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EditorOwner owner(c.count);
        owner.choose(1);
        EXPECT_EQ(owner.layout, CellLayout::grid(c.columns));
        ASSERT_TRUE(owner.editor.columnsField());
        EXPECT_EQ(owner.editor.gridLabel()->text(), c.label);
        EXPECT_EQ(owner.editor.columnsField()->minimum(), 2);
        EXPECT_EQ(owner.editor.columnsField()->maximum(), c.maximum);
        EXPECT_EQ(owner.editor.picker()->current(), 1);
    }
    EditorOwner owner(24);
    owner.choose(1);
    owner.editor.columnsField()->setValue(6);
    EXPECT_EQ(owner.layout, CellLayout::grid(6));
    EXPECT_EQ(owner.editor.gridLabel()->text(), "6 across, 4 down");
    EXPECT_TRUE(owner.editor.lengthField());  // the grid's width
}

TEST(CellLayoutEditor, LengthsBelowFiveCentimetresAreRaised) {
    EditorOwner owner(8);
    LengthField* field = owner.editor.lengthField();
    ASSERT_TRUE(field);
    // Read as metres, 0.01 is one centimetre, so the owner gets 0.05.
    field->setText("0.01");
    field->commit();
    EXPECT_DOUBLE_EQ(owner.length, 0.05);
}

TEST(CellLayoutEditor, EachChoiceStartsFreshFromTheCount) {
    EditorOwner owner(12);
    owner.choose(2);
    const CellLayout standard = CellLayout::shape(CellShape::standard(CellShape::Kind::circle, 12));
    EXPECT_EQ(owner.layout, standard);
    ASSERT_TRUE(owner.editor.shapeFields());
    CellShape edited = *owner.layout.asShape();
    // 4 + 8 still makes 12 cells, so the edit differs from the standard circle in its runs alone.
    edited.runs = {4, 8};
    owner.editor.layoutWritten(CellLayout::shape(edited));
    EXPECT_NE(owner.layout, standard);
    owner.choose(1);
    // Going to the grid and back must drop the edited runs.
    owner.choose(2);
    EXPECT_EQ(owner.layout, standard);
    owner.choose(4);
    EXPECT_EQ(owner.layout.asShape()->kind, CellShape::Kind::cone);
    owner.choose(0);
    EXPECT_TRUE(owner.layout.isRow());
    EXPECT_EQ(owner.editor.shapeFields(), nullptr);
}

TEST(CellLayoutEditor, AShapeOfTheKindShownCatchesUpInPlace) {
    EditorOwner owner(13, CellLayout::shape(CellShape::standard(CellShape::Kind::donut, 13)));
    CellShapeFields* fields = owner.editor.shapeFields();
    ASSERT_TRUE(fields);
    CellShape edited = *owner.layout.asShape();
    edited.runs = {4, 9};
    owner.editor.display(CellLayout::shape(edited), 1);
    // The same pointer proves the fields were updated, not rebuilt.
    EXPECT_EQ(owner.editor.shapeFields(), fields);
    EXPECT_EQ(fields->shape().runs, (std::vector<int>{4, 9}));
}

}  // namespace
