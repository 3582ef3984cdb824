#pragma once

#include <QFrame>

class QVBoxLayout;

namespace lumora {

// The frame of every card of the busking window: its title beside its symbol, then its content.
class BuskCard : public QFrame {
    Q_OBJECT
public:
    BuskCard(const QString& title, const QString& symbol, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }

private:
    QVBoxLayout* body_;
};

}  // namespace lumora
