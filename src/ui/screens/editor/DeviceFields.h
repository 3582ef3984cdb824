#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "model/screens/ScreenLayout.h"

class QComboBox;

namespace lumora {

class CommitField;

// The rules of the device fields: port menu items and the devices they hand back.
namespace DeviceFieldsRules {
struct PortItem {
    QString title;
    qint64 value = 0;  // 0: not set
};
// "Not set" (inputs only), then SDI 1 to SDI 8.
std::vector<PortItem> portItems(bool input);
// The item showing the device's port; none when no item does.
std::optional<int> portIndex(const ScreenDevice& device, bool input);
// The device with a committed name: empty text is no name.
ScreenDevice named(ScreenDevice device, const QString& name);
// The device with a chosen port: 0 is no port.
ScreenDevice ported(ScreenDevice device, qint64 value);
}  // namespace DeviceFieldsRules

// Which display, DeckLink connector or NDI source a device is; hands each change back whole.
class DeviceFields : public QWidget {
    Q_OBJECT
public:
    DeviceFields(const ScreenDevice& device, bool input, std::function<void(const ScreenDevice&)> set,
                 QWidget* parent = nullptr);
    CommitField* nameField() const { return name_; }
    QComboBox* portMenu() const { return port_; }

private:
    ScreenDevice device;
    std::function<void(const ScreenDevice&)> set;
    CommitField* name_ = nullptr;
    QComboBox* port_ = nullptr;
};

}  // namespace lumora
