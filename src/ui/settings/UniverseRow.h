#pragma once

#include <functional>

#include <QWidget>

#include "model/show/UniverseRoute.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace lumora {

// One route of the Output tab: its Art-Net and sACN halves. Every control hands back a copy of the
// route in which only its own field changed, once per commit (a typed number or target on Return
// or when the field is left).
class UniverseRow : public QWidget {
    Q_OBJECT
public:
    UniverseRow(const UniverseRoute& route, std::function<void(const UniverseRoute&)> set,
                std::function<void()> remove, QWidget* parent = nullptr);

    void setRoute(const UniverseRoute& route);
    const UniverseRoute& route() const { return route_; }

    QCheckBox* artNetBox() const { return artNet; }
    QSpinBox* netBox() const { return net; }
    QSpinBox* subBox() const { return sub; }
    QSpinBox* uniBox() const { return uni; }
    QLineEdit* broadcastField() const { return broadcast; }
    QCheckBox* sacnBox() const { return sacn; }
    QSpinBox* sacnUniverseBox() const { return sacnUniverse; }
    QSpinBox* priorityBox() const { return priority; }
    QLineEdit* multicastField() const { return multicast; }
    QToolButton* removeButton() const { return trash; }
    // The sentence under the row while a typed target is not an address; empty otherwise.
    QString targetProblem() const;

private:
    void change(const std::function<void(UniverseRoute&)>& edit);
    void commitTarget(QLineEdit* field, bool artNetTarget);
    void showTargetProblem(QLineEdit* field, const QString& sentence);

    UniverseRoute route_;
    std::function<void(const UniverseRoute&)> set_;
    std::function<void()> remove_;
    QLabel* heading = nullptr;
    QToolButton* trash = nullptr;
    QWidget* artNetRow = nullptr;
    QWidget* sacnRow = nullptr;
    QCheckBox* artNet = nullptr;
    QSpinBox* net = nullptr;
    QSpinBox* sub = nullptr;
    QSpinBox* uni = nullptr;
    QLineEdit* broadcast = nullptr;
    QCheckBox* sacn = nullptr;
    QSpinBox* sacnUniverse = nullptr;
    QSpinBox* priority = nullptr;
    QLineEdit* multicast = nullptr;
    QLabel* problem = nullptr;
};

}  // namespace lumora
