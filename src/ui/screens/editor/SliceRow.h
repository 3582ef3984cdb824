#pragma once

#include <optional>
#include <vector>

#include <QFrame>
#include <QString>

#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenProblems.h"
#include "ui/screens/editor/EditorParts.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;

namespace lumora {

class NumberField;
class ShowStore;

// The slice card's menus and the rules of its edits.
namespace SliceRowRules {
struct CanvasItem {
    QString title;
    QString value;
};
// A slice whose canvas is gone keeps its id as an extra first item: "<id> (missing)", or "None".
std::vector<CanvasItem> canvasItems(const ScreenSlice& slice, const std::vector<ScreenCanvas>& canvases);
// The "Takes" bounds: the canvas's size, or 1920 x 1080 when it is gone.
ScreenSize takesBounds(const ScreenSlice& slice, const std::vector<ScreenCanvas>& canvases);
QString fitTitle(ScreenFit fit);
QString fitTip(ScreenFit fit);
enum class Coordinate { x, y, width, height };
// A typed coordinate, rounded half away from zero: places held to +-65,536, sizes to 1-65,536;
// none for text that is no finite number.
std::optional<ScreenRect> withCoordinate(ScreenRect rect, Coordinate which, double typed);
}  // namespace SliceRowRules

// One slice of an output: its canvas, its fit, the rectangle it takes and the one it fills, and
// its problems. Every edit stores the whole output again.
class SliceRow : public CardFrame {
    Q_OBJECT
public:
    SliceRow(ShowStore& store, const ScreenOutput& output, int index, const std::vector<ScreenCanvas>& canvases,
             std::vector<ScreenProblem> problems, QWidget* parent = nullptr);

    QComboBox* canvasMenu() const { return canvas_; }
    QAbstractButton* fitButton(ScreenFit fit) const;
    QAbstractButton* removeButton() const { return remove_; }
    QCheckBox* wholeCanvasToggle() const { return wholeCanvas_; }
    QCheckBox* wholePictureToggle() const { return wholePicture_; }
    // The four fields of "Takes" (takes) or "Into"; empty while that rectangle is whole.
    std::vector<NumberField*> fields(bool takes) const { return takes ? takesFields_ : intoFields_; }

    void setCanvas(const QString& id);
    void setFit(ScreenFit fit);
    void setWhole(bool takes, bool whole);
    void setCoordinate(bool takes, SliceRowRules::Coordinate which, double typed);
    void remove();

private:
    void change(const std::function<void(ScreenSlice&)>& edit);
    QWidget* rectRow(bool takes, const std::optional<ScreenRect>& rect, const QString& label, const QString& whole);

    ShowStore& store;
    ScreenOutput output;
    int index;
    ScreenSize takesBounds;
    QComboBox* canvas_;
    std::vector<std::pair<ScreenFit, QAbstractButton*>> fits_;
    QAbstractButton* remove_;
    QCheckBox* wholeCanvas_ = nullptr;
    QCheckBox* wholePicture_ = nullptr;
    std::vector<NumberField*> takesFields_;
    std::vector<NumberField*> intoFields_;
};

}  // namespace lumora
