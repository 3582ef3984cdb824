#pragma once

#include <optional>

#include <QWidget>

#include "model/screens/ScreenLayout.h"

class QPushButton;

namespace lumora {

class NumberField;
class ShowStore;

// The edge-column fields' rules: what an edit of one field asks of the canvas.
namespace EdgeColumnsRules {
enum class Field { perSide, width, gap };
struct Ask {
    int perSide = 3;
    double width = 128;
    double gap = 0;
    bool operator==(const Ask&) const = default;
};
// Counts rounded and held to 1-12, widths and gaps to 0-65,536, before any conversion to an
// integer; none for text that is no finite number.
std::optional<Ask> edit(const EdgeColumnLayout& present, Field field, double typed);
// Whether the canvas is wide enough to be offered the layout: at least twice as wide as high.
bool offersStart(const ScreenCanvas& canvas);
inline const QString kStart = QStringLiteral("Main with Edge Columns");
}  // namespace EdgeColumnsRules

// A wide canvas laid out as a main screen between edge columns: the start button, then the
// count, width and gap of its columns.
class EdgeColumnsRow : public QWidget {
    Q_OBJECT
public:
    EdgeColumnsRow(ShowStore& store, const ScreenCanvas& canvas, QWidget* parent = nullptr);

    QPushButton* startButton() const { return start_; }
    NumberField* field(EdgeColumnsRules::Field which) const;

    void start();
    void set(EdgeColumnsRules::Field which, double typed);

private:
    ShowStore& store;
    ScreenCanvas canvas;
    QPushButton* start_ = nullptr;
    NumberField* perSide_ = nullptr;
    NumberField* width_ = nullptr;
    NumberField* gap_ = nullptr;
};

}  // namespace lumora
