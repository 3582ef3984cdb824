#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace lumora {

class VistrelLink;

// The outputs the screens app reports, each with its state dot, name, state and frame rate, and
// why it does not run.
class VistrelOutputsList : public QWidget {
    Q_OBJECT
public:
    explicit VistrelOutputsList(VistrelLink* link, QWidget* parent = nullptr);
    void refresh();
    QStringList texts() const;

private:
    QPointer<VistrelLink> link_;
    QVBoxLayout* rows_;
};

}  // namespace lumora
