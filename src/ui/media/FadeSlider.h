#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace lumora {

// One fade time, 0 to 5 seconds in quarter seconds.
class FadeSlider : public QWidget {
    Q_OBJECT
public:
    FadeSlider(const QString& title, QWidget* parent = nullptr);
    void setSeconds(double seconds);
    double seconds() const;
    QString readout() const;

signals:
    void secondsEdited(double seconds);

private:
    QSlider* slider;
    QLabel* value;
};

}  // namespace lumora
