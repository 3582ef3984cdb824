#pragma once

#include <functional>

#include <QWidget>

class QLabel;
class QSlider;

namespace lumora {

class InspectorContext;

// A labelled slider with its value text: every numeric attribute of the inspector. A drag is one
// gesture (one undo step); each key press is one of its own. Values that are not numbers, or lie
// outside the range, never reach `set`.
class LevelSlider : public QWidget {
public:
    LevelSlider(InspectorContext& context, const QString& label, double value, double lo, double hi,
                std::function<QString(double)> format, std::function<void(double)> set, QWidget* parent = nullptr);

    QSlider* slider() const { return slider_; }
    QString valueText() const;
    // What the slider shows, without calling `set`.
    void show(double value);
    // As the operator's hand would: the value goes through the same road as a drag step.
    void moveTo(double value);

private:
    int toSteps(double v) const;
    double fromSteps(int steps) const;
    void userMoved(int steps);

    InspectorContext& context;
    QString name;
    double lo, hi;
    std::function<QString(double)> format;
    std::function<void(double)> set;
    QSlider* slider_;
    QLabel* valueLabel;
    bool showing = false;
};

}  // namespace lumora
