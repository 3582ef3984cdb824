#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "dmx/NetworkInterface.h"
#include "dmx/Scheduler.h"
#include "model/show/OutputSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QVBoxLayout;

namespace lumora {

class ShowStore;
class UniverseRow;

// What the DMX output reports about the network, read from the engine's last frame once a second.
class NodesView : public QWidget {
    Q_OBJECT
public:
    explicit NodesView(ShowStore* store, QWidget* parent = nullptr);
    void refresh();
    QPushButton* findButton() const { return find; }
    // The lines shown now, top to bottom, for tests and the peer check.
    QStringList lines() const;

private:
    ShowStore* store;
    QPushButton* find = nullptr;
    QVBoxLayout* list = nullptr;
    QTimer* timer = nullptr;
};

// The "Output" tab: DMX on or off, the network, the frame rate, the universes' routes and the
// nodes heard. Every edit goes to the store's output settings, and only when it changes them.
// While it is shown, the "Network" menu follows the system's interfaces.
class OutputSettingsView : public QWidget {
    Q_OBJECT
public:
    using InterfaceList = std::function<std::vector<NetworkInterface>()>;
    // How often the interfaces are looked at while the tab is shown.
    static constexpr double kInterfaceWatch = 2;

    // `watch` times the looks at the interfaces; none: Qt's timers.
    explicit OutputSettingsView(ShowStore* store, InterfaceList interfaces = &NetworkInterface::all,
                                Scheduler* watch = nullptr, QWidget* parent = nullptr);
    ~OutputSettingsView() override;

    QCheckBox* sendSwitch() const { return send; }
    QComboBox* networkMenu() const { return network; }
    QSlider* frameRateSlider() const { return rate; }
    QLabel* frameRateLabel() const { return rateLabel; }
    QPushButton* addButton() const { return add; }
    QLabel* addProblem() const { return addRefused; }
    std::vector<UniverseRow*> rows() const;
    NodesView* nodes() const { return nodesView; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void listInterfaces(std::vector<NetworkInterface> list);
    void lookAtInterfaces();
    void watchInterfaces();
    void rebuildRows();
    void write(const OutputSettings& settings);
    void addUniverse();

    ShowStore* store;
    InterfaceList interfaces;
    QCheckBox* send = nullptr;
    QComboBox* network = nullptr;
    QSlider* rate = nullptr;
    QLabel* rateLabel = nullptr;
    QVBoxLayout* rowsLayout = nullptr;
    std::vector<QPointer<UniverseRow>> rows_;
    std::vector<int> rowUniverses;
    QPushButton* add = nullptr;
    QLabel* addRefused = nullptr;
    NodesView* nodesView = nullptr;
    OutputSettings shown;
    std::unique_ptr<Scheduler> ownWatch;
    Scheduler* watch = nullptr;
    bool watching = false;
    std::vector<NetworkInterface> listed;
};

}  // namespace lumora
