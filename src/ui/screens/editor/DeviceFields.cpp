/*
 * Shows the fields that fit a device's kind and reports edits as a whole changed device. The rules
 * at the top turn a name or port into a changed copy, and the constructor wires the fields to them
 * and to the set callback. The widget's own device is not updated by an edit, so later edits start
 * from the device it was built with.
 */
#include "ui/screens/editor/DeviceFields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/CommitFields.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/EditorParts.h"

namespace lumora {

// The value 0 stands for no port and is offered for inputs alone.
std::vector<DeviceFieldsRules::PortItem> DeviceFieldsRules::portItems(bool input) {
    std::vector<PortItem> items;
    if (input) items.push_back({QStringLiteral("Not set"), 0});
    for (qint64 p = 1; p <= ScreenDevice::kDeckLinkPorts; ++p) items.push_back({QStringLiteral("SDI %1").arg(p), p});
    return items;
}

// Port 2 is at index 2 for an input, after Not set and SDI 1, but at index 1 for an output. A
// device without a port finds index 0 for an input and none for an output.
std::optional<int> DeviceFieldsRules::portIndex(const ScreenDevice& device, bool input) {
    const qint64 value = device.port.value_or(0);
    const auto items = portItems(input);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].value == value) return int(i);
    return std::nullopt;
}

ScreenDevice DeviceFieldsRules::named(ScreenDevice device, const QString& name) {
    // An emptied field means no name rather than an empty one, so the prompt shows again.
    device.name = name.isEmpty() ? std::nullopt : std::optional(name);
    return device;
}

ScreenDevice DeviceFieldsRules::ported(ScreenDevice device, qint64 value) {
    // The reverse of portIndex(), which reads a missing port as 0.
    device.port = value == 0 ? std::nullopt : std::optional(value);
    return device;
}

namespace {

// Gives back a widget rather than a layout, so that a tip set on it covers both caption and
// control.
QWidget* deviceColumn(const QString& caption, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(EditorParts::text(caption, 12.5, QFont::Normal, Color::textSecondary(), box));
    control->setParent(box);
    column->addWidget(control);
    return box;
}

}  // namespace

DeviceFields::DeviceFields(const ScreenDevice& device, bool input, std::function<void(const ScreenDevice&)> set,
                           QWidget* parent)
    : QWidget(parent), device(device), set(std::move(set)) {
    namespace D = DeviceFieldsRules;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Makes the name field for whichever kind is shown; the kinds differ in width and prompt,
    // while the edit takes the same path.
    auto nameField = [this](int width, const QString& prompt) {
        name_ = new CommitField(this->device.name.value_or(QString()), width, false, prompt, [this](const QString& n) {
            if (this->set) this->set(D::named(this->device, n));
        });
        return name_;
    };
    switch (device.kind) {
    case ScreenDevice::Kind::display: {
        QWidget* c = deviceColumn(QStringLiteral("Display"), nameField(180, QStringLiteral("This computer\u2019s name for it")), this);
        c->setToolTip(QStringLiteral("As the system\u2019s display settings name it"));
        row->addWidget(c);
        break;
    }
    case ScreenDevice::Kind::deckLink: {
        QWidget* d = deviceColumn(QStringLiteral("Device"), nameField(150, QStringLiteral("Any DeckLink")), this);
        d->setToolTip(QStringLiteral("Which DeckLink, when the computer has more than one; empty for the first"));
        row->addWidget(d);
        port_ = new QComboBox;
        port_->setFixedWidth(90);
        port_->setAccessibleName(QStringLiteral("Port"));
        for (const D::PortItem& item : D::portItems(input)) port_->addItem(item.title, item.value);
        // An index of -1 leaves the box blank, so a port outside the list isn't shown as another
        // one.
        port_->setCurrentIndex(D::portIndex(device, input).value_or(-1));
        // activated comes from the user's choice and not from setCurrentIndex(), so filling the
        // box reports nothing.
        connect(port_, &QComboBox::activated, this, [this](int i) {
            const qint64 value = port_->itemData(i).toLongLong();
            const ScreenDevice changed = D::ported(this->device, value);
            // Choosing the current item again also fires the signal; the comparison keeps that
            // from counting as an edit.
            if (changed != this->device && this->set) this->set(changed);
        });
        QWidget* p = deviceColumn(QStringLiteral("Port"), port_, this);
        p->setToolTip(QStringLiteral("The connector, counted from 1 as the DeckLink labels them"));
        row->addWidget(p);
        break;
    }
    // Both directions edit the device's name; the caption and prompt tell whether it is the source
    // received or the name sent under.
    case ScreenDevice::Kind::ndi:
        row->addWidget(deviceColumn(input ? QStringLiteral("Source") : QStringLiteral("Send as"),
                                    nameField(200, input ? QStringLiteral("MACHINE (Source)")
                                                         : QStringLiteral("Vistrel Wall")),
                                    this));
        break;
    // This kind has nothing to edit, so a line of text takes the fields' place.
    case ScreenDevice::Kind::preview:
        row->addWidget(EditorParts::text(QStringLiteral("Drawn offscreen only, for previews."), 13.75, QFont::Normal,
                                         Color::textSecondary(), this));
        break;
    }
}

}  // namespace lumora
