#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QWidget>

#include "model/screens/Backdrop.h"

class QPainter;

namespace lumora {

class ShowStore;

// The small preview of a backdrop: its colour, its gradient, its media's thumbnail, or a symbol
// for what has no picture here. Drawn at whatever size it is given.
class BackdropSwatch : public QWidget {
    Q_OBJECT
public:
    // The thumbnail of a show media item by its hash; none when the show has no such item or no picture of it.
    using Thumbnails = std::function<std::optional<QImage>(const QString& sha256)>;
    // The show's thumbnails, read once through the picture cache.
    static Thumbnails showThumbnails(const ShowStore& store);
    static void paint(QPainter& p, const QRectF& box, const std::optional<Backdrop>& backdrop, const Thumbnails& thumbnails);

    BackdropSwatch(Thumbnails thumbnails, QWidget* parent = nullptr);
    void setBackdrop(const std::optional<Backdrop>& backdrop);
    const std::optional<Backdrop>& backdrop() const { return shown; }

    QSize sizeHint() const override { return {34, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Thumbnails thumbnails;
    std::optional<Backdrop> shown;
};

}  // namespace lumora
