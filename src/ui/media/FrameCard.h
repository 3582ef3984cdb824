#pragma once

#include <QImage>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace lumora {

// A small picture of one frame with what it is, when it is, and the controls given to it.
class FrameCard : public QWidget {
    Q_OBJECT
public:
    FrameCard(const QString& title, QWidget* parent = nullptr);

    void setTime(const QString& time);
    void setImage(const QImage& image);
    // Controls shown under the texts; the card takes them over.
    void addControl(QWidget* control);

    QString title() const;
    QString time() const;
    const QImage& image() const { return frame; }

private:
    class Picture;

    Picture* picture;
    QLabel* titleLabel;
    QLabel* timeLabel;
    QHBoxLayout* controls;
    QImage frame;
};

}  // namespace lumora
