#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenProblems.h"
#include "ui/screens/editor/ScreensEditorRules.h"

class QAbstractButton;
class QCheckBox;
class QPushButton;

namespace lumora {

class AreaRow;
class CanvasAreasView;
class CommitField;
class EdgeColumnsRow;
class PlacementSection;
class NumberField;
class ShowStore;

// One canvas's detail: name, id, size, backdrop and background, its areas and the lights set into
// it. Every control calls the store at once; the sheet redraws it from the store's layout.
class CanvasDetail : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(std::optional<ScreensItem>)>;
    // With redraw, the sheet draws the detail again to show the new selection.
    using AreaSelect = std::function<void(const std::optional<QString>&, bool redraw)>;
    // The selected area outlives the detail, which the sheet builds again after each edit.
    CanvasDetail(ShowStore& store, const ScreenCanvas& canvas, std::vector<ScreenProblem> problems, Select select,
                 QWidget* parent = nullptr, std::optional<QString> selectedArea = std::nullopt,
                 AreaSelect areaSelected = nullptr);

    // The edits the controls make, as the operator would.
    void rename(const QString& name);
    void changeID(const QString& typed);
    void setWidth(double typed);
    void setHeight(double typed);
    void setBackground(const ScreenColor& color);
    // From the picture: a moved or sized area, and a drawn one (selected then).
    void commitArea(const QString& id, const ScreenRect& rect);
    void addArea(const ScreenRect& rect);
    // No question: one click, one undo step that puts the canvas and its slices back.
    void remove();

    CommitField* nameField() const { return name_; }
    CommitField* idField() const { return id_; }
    NumberField* widthField() const { return width_; }
    NumberField* heightField() const { return height_; }
    QAbstractButton* removeButton() const { return remove_; }
    QCheckBox* backdropBox() const { return backdrop_; }
    QPushButton* keyBlueButton() const { return keyBlue_; }
    QPushButton* blackButton() const { return black_; }
    CanvasAreasView* areasView() const { return areas_; }
    const std::vector<AreaRow*>& areaRows() const { return areaRows_; }
    EdgeColumnsRow* edgeColumnsRow() const { return edgeColumns_; }
    PlacementSection* placementSection() const { return placement_; }
    const std::optional<QString>& selectedArea() const { return selectedArea_; }

private:
    ShowStore& store;
    ScreenCanvas canvas;
    Select select;
    CommitField* name_;
    CommitField* id_;
    NumberField* width_;
    NumberField* height_;
    QAbstractButton* remove_;
    QCheckBox* backdrop_;
    QPushButton* keyBlue_;
    QPushButton* black_;
    CanvasAreasView* areas_;
    std::vector<AreaRow*> areaRows_;
    EdgeColumnsRow* edgeColumns_;
    PlacementSection* placement_;
    std::optional<QString> selectedArea_;
    AreaSelect areaSelected;
};

}  // namespace lumora
