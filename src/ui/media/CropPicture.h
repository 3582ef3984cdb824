#pragma once

#include <optional>

#include <QImage>
#include <QWidget>

#include "model/screens/CropEdges.h"
#include "ui/media/ClipTrimGeometry.h"

namespace lumora {

// The picture with the part outside the crop shaded and four handles that drag the crop's edges,
// onto whole pixels of the file when its size is known.
class CropPicture : public QWidget {
    Q_OBJECT
public:
    explicit CropPicture(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void setCrop(const CropEdges& crop);
    // The file's pixel size; 0 or less when it is not at hand.
    void setFileSize(qint64 width, qint64 height);
    const CropEdges& crop() const { return edges; }

    QSize sizeHint() const override { return {480, 300}; }

signals:
    void cropEdited(const CropEdges& crop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF picture() const;
    QRectF handleRect(cliptrim::CropHandle handle) const;
    std::optional<cliptrim::CropHandle> handleAt(QPointF p) const;

    QImage image;
    CropEdges edges;
    qint64 fileWidth = 0;
    qint64 fileHeight = 0;
    std::optional<cliptrim::CropHandle> dragging;
};

}  // namespace lumora
