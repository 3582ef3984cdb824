#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "model/geometry/LengthUnit.h"
#include "model/screens/ScreenLayout.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace lumora {

class LengthField;
class NumberField;
class ShowStore;
struct PatchedFixture;

// The angling form's rules: held edits and the light count's words.
namespace AngleColumnsRules {
// The canvas's columns a side, or 3 without the layout; 1.22 m, 1.22 m, 30 degrees, in.
EdgeColumnAngling initial(const ScreenCanvas& canvas);
// Counts rounded and held to 1-12, angles to 0-90 before any conversion; metres not below 0.
std::optional<int> perSide(double typed);
std::optional<double> angle(double typed);
std::optional<double> metres(double typed);
// The lights set into the canvas's columns, up to `perSide` a side.
int lightsInColumns(const ScreenCanvas& canvas, const std::vector<PatchedFixture>& fixtures, int perSide);
QString carryLabel(int lights);
inline const QString kTitle = QStringLiteral("Angle the Edge Columns");
}  // namespace AngleColumnsRules

// Stands a canvas's edge columns in a line beside its main screen, each turned in or out. Its
// edits stay its own until "Angle Them".
class AngleColumnsForm : public QWidget {
    Q_OBJECT
public:
    AngleColumnsForm(ShowStore& store, ScreenCanvas canvas, std::function<void()> done, QWidget* parent = nullptr);

    const EdgeColumnAngling& angling() const { return angling_; }
    NumberField* columnsField() const { return columns_; }
    NumberField* angleField() const { return angle_; }
    QAbstractButton* turnButton(EdgeColumnAngling::Turn turn) const;
    QCheckBox* carryBox() const { return carry_; }
    QLabel* problemLine() const { return problem_; }
    QPushButton* angleButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }

    void setPerSide(double typed);
    void setGap(double metres);
    void setSpacing(double metres);
    void setAngle(double degrees);
    void setTurn(EdgeColumnAngling::Turn turn);
    void angleThem();

private:
    void refresh();

    ShowStore& store;
    ScreenCanvas canvas;
    std::function<void()> done;
    EdgeColumnAngling angling_;
    NumberField* columns_;
    LengthField* gap_;
    LengthField* spacing_;
    NumberField* angle_;
    std::vector<std::pair<EdgeColumnAngling::Turn, QAbstractButton*>> turns_;
    QCheckBox* carry_;
    QLabel* problem_;
    QPushButton* apply_;
    QPushButton* cancel_;
};

}  // namespace lumora
