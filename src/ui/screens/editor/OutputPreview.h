#pragma once

#include <QSizeF>
#include <QWidget>

#include "model/screens/ScreenLayout.h"

class QPainter;

namespace lumora {

// A schematic of an output's picture: each slice's canvas as a block of its background with its
// name and its areas outlined, and the picture size and frame rate; shown while no live picture is.
class OutputPreview : public QWidget {
    Q_OBJECT
public:
    OutputPreview(ScreenOutput output, std::vector<ScreenCanvas> canvases, QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QSizeF& area, const ScreenOutput& output,
                      const std::vector<ScreenCanvas>& canvases);
    // "1920×1080 · 60 fps".
    static QString caption(const ScreenOutput& output);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ScreenOutput output;
    std::vector<ScreenCanvas> canvases;
};

}  // namespace lumora
