#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QImage>
#include <QSizeF>
#include <QWidget>

#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayer.h"
#include "model/screens/ScreenLayout.h"

class QHBoxLayout;
class QPainter;
class QScrollArea;

namespace lumora {

class ShowStore;

// A media thumbnail as the look pictures draw it: the picture and the item's own pixel size.
struct LookThumbnail {
    QImage image;
    QSizeF size;
};
using LookThumbnails = std::function<std::optional<LookThumbnail>(const QString& sha256)>;

// What one output shows of a look, drawn small, placing canvases as the output preview does.
namespace LookOutputDrawing {
// The backdrop layers the output shows of a look: none when it leaves the backdrop out, or when a
// video fills it and the look keeps it black between videos.
std::vector<ScreenLayer> layers(const ScreenOutput& output, const std::vector<Backdrop>& backdrops,
                                const std::vector<ScreenCanvas>& canvases);
// Paints the output's picture into (0, 0, area) of the painter.
void paint(QPainter& painter, const QSizeF& area, const ScreenOutput& output, const std::vector<ScreenLayer>& layers,
           const std::vector<ScreenCanvas>& canvases, const LookThumbnails& thumbnails);
// The show's thumbnail of an item in the show or held: none when either is missing.
LookThumbnails storeThumbnails(const ShowStore& store);
inline const QString kVideosFill = QStringLiteral("Videos fill it");
}  // namespace LookOutputDrawing

// One output of the look being edited, drawn at the height it is given.
class LookOutputView : public QWidget {
    Q_OBJECT
public:
    LookOutputView(const ShowStore& store, ScreenOutput output, std::vector<Backdrop> backdrops, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const ShowStore& store;
    ScreenOutput output;
    std::vector<Backdrop> backdrops;
};

// While Blind is on: each enabled output drawn small as the Blind look will show it. Takes no room
// otherwise, or when no output is on.
class LookOutputPictures : public QWidget {
    Q_OBJECT
public:
    explicit LookOutputPictures(ShowStore& store, QWidget* parent = nullptr);

    static constexpr int kPictureHeight = 44;
    static QString heading() { return QStringLiteral("Blind: each output as this look will show it"); }

    bool isShowing() const { return showing_; }
    const std::vector<LookOutputView*>& views() const { return views_; }

    void refresh();

private:
    ShowStore& store;
    bool showing_ = false;
    QWidget* body_;
    QHBoxLayout* cells_;
    std::vector<LookOutputView*> views_;
};

}  // namespace lumora
