#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "model/screens/ScreenLayout.h"

namespace lumora {

class VistrelLink;
class WatchPreviews;

// One output's picture as the screens app draws it now, held to the output's shape, or the
// fallback view while there is none. Its pictures are fetched only while it is on screen.
class LiveOutputPicture : public QWidget {
    Q_OBJECT
public:
    // Takes `fallback` as its child; none: nothing is drawn without a picture.
    LiveOutputPicture(VistrelLink* link, ScreenOutput output, bool caption, QWidget* fallback, QWidget* parent = nullptr);

    void setOutput(ScreenOutput output);
    const ScreenOutput& output() const { return output_; }
    // A live picture is drawn (not the fallback).
    bool showsPicture() const;
    // Where the picture lies: the widest rectangle of the output's shape centred in the view.
    QRectF pictureRect() const;
    WatchPreviews* watcher() const { return watcher_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static QString captionText() { return QStringLiteral("Live from Vistrel"); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    // The preview resized once for the view, not on every repaint.
    const QPixmap& scaled(const QImage& image, QSize size);

    QPointer<VistrelLink> link_;
    ScreenOutput output_;
    bool caption_;
    QWidget* fallback_;
    WatchPreviews* watcher_;
    qint64 scaledKey_ = 0;
    QSize scaledSize_;
    QPixmap scaled_;
};

// The picture row's stand-in for a picture not there yet: a dark rounded tile of the output's shape
// with an hourglass.
class PicturePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit PicturePlaceholder(double ratio, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double ratio_;
};

// The widest rectangle of width / height `ratio` centred in `bounds`.
QRectF fittedRect(const QRectF& bounds, double ratio);

}  // namespace lumora
