#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include "model/geometry/TracingImage.h"

class QLabel;
class QSlider;
class QToolButton;

namespace lumora {

class CompactLabel;
class RoomDrawingView;

// What the trace bar shows for a picture, worked out apart from the widgets.
struct TraceBarState {
    QString title;
    QString symbol;          // "doc.richtext" for a PDF page, "photo" for a picture
    bool showsPages = false;  // a PDF of more than one page
    QString pageText;        // "Page 2 of 3"
    bool canPageBack = false;
    bool canPageForward = false;
    bool inverted = true;   // as the toggle reads with no picture
    double opacity = 0.45;  // as the slider reads with no picture
    bool operator==(const TraceBarState&) const = default;

    static TraceBarState of(const std::optional<TracingImage>& trace);
};

// The row of trace controls above the drawing: the picture's name, its pages, Move & Size, smaller,
// bigger, a quarter turn, Fit, Invert, how strongly it shows, and taking it away.
class TraceBar : public QWidget {
    Q_OBJECT
public:
    explicit TraceBar(RoomDrawingView* view, QWidget* parent = nullptr);
    // Shows the store's picture and the view's Move & Size.
    void refresh(const std::optional<TracingImage>& trace, bool moving);

private:
    RoomDrawingView* view;
    QLabel* symbol = nullptr;
    QWidget* title = nullptr;
    QWidget* pages = nullptr;
    QToolButton* pageBack = nullptr;
    QLabel* pageText = nullptr;
    QToolButton* pageForward = nullptr;
    CompactLabel* moveAndSize = nullptr;
    QToolButton* invert = nullptr;
    QSlider* opacity = nullptr;
    QString shownSymbol;
};

}  // namespace lumora
