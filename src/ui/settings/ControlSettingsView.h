#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "control/ListenAddress.h"
#include "dmx/NetworkInterface.h"
#include "model/core/Date.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace lumora {

class ControlPairing;

// The code row: the code on show with its seconds left, or the offer to show one. Redrawn each
// second and whenever the code changes.
class PairingCodeRow : public QWidget {
    Q_OBJECT
public:
    PairingCodeRow(ControlPairing* pairing, std::function<Date()> now, QWidget* parent = nullptr);
    void refresh();
    bool showsCode() const;
    QString codeText() const;
    QString captionText() const;
    QString secondsText() const;
    QPushButton* showButton() const { return show; }
    QPushButton* cancelButton() const { return cancel; }

private:
    ControlPairing* pairing;
    std::function<Date()> now;
    QStackedWidget* pages = nullptr;
    QLabel* code = nullptr;
    QLabel* caption = nullptr;
    QLabel* seconds = nullptr;
    QPushButton* show = nullptr;
    QPushButton* cancel = nullptr;
    QTimer* timer = nullptr;
};

// The "Orvane" tab: what the controller app does, this computer's address, the pairing code and the
// paired controllers with a way to unpair each.
class ControlSettingsView : public QWidget {
    Q_OBJECT
public:
    using InterfaceList = std::function<std::vector<NetworkInterface>()>;
    // `announced`: whether controllers find the console by Bonjour now; none: they do. `listening`:
    // where the control API listens; none: on every address, port 51770.
    ControlSettingsView(ControlPairing* pairing, std::function<Date()> now, InterfaceList interfaces = &NetworkInterface::all,
                        std::function<bool()> announced = {}, std::function<ListenAddress()> listening = {},
                        QWidget* parent = nullptr);
    PairingCodeRow* codeRow() const { return row; }
    QString addressText() const;
    QString introText() const;
    // The client rows' names, in order, and their "Unpair" buttons.
    QStringList clientNames() const;
    std::vector<QPushButton*> unpairButtons() const;
    bool saysNothingPaired() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshClients();
    // The address and how a controller finds it: worked out each time the tab comes up.
    void refreshReach();

    ControlPairing* pairing;
    std::function<Date()> now;
    InterfaceList interfaces;
    std::function<bool()> announced;
    std::function<ListenAddress()> listening;
    QLabel* intro = nullptr;
    QLabel* address = nullptr;
    PairingCodeRow* row = nullptr;
    QVBoxLayout* clients = nullptr;
};

}  // namespace lumora
