#pragma once

#include <functional>

#include <QWidget>

#include "ui/busking/PickerItems.h"

class QComboBox;

namespace lumora {

class ShowStore;

// A fixture type of the rig and one of its wheels. It settles on a wheel when it comes on screen
// and picks the type's own wheel when the type changes; `changed` hands the owner both.
class WheelPicker : public QWidget {
    Q_OBJECT
public:
    WheelPicker(ShowStore* store, QString profileID, QString channel, QWidget* parent = nullptr);
    const QString& profileID() const { return profileID_; }
    const QString& channel() const { return channel_; }
    QComboBox* fixtureCombo() const { return fixtures; }
    QComboBox* wheelCombo() const { return wheels; }
    std::function<void(const QString& profileID, const QString& channel)> changed;
    // After the operator chose another wheel (not when settling).
    std::function<void()> channelChosen;

private:
    void refill();

    ShowStore* store;
    QString profileID_;
    QString channel_;
    QComboBox* fixtures;
    QComboBox* wheels;
    std::vector<buskview::PickerItem<QString>> fixtureItems;
    std::vector<buskview::PickerItem<QString>> wheelItems;
};

// A wheel and a slot on it, by the DMX value where the slot begins (−1: none chosen). Another
// wheel forgets the slot, so a slot is never carried to a wheel it was not chosen on.
class PickPicker : public QWidget {
    Q_OBJECT
public:
    PickPicker(ShowStore* store, QString profileID, QString channel, int value, QWidget* parent = nullptr);
    WheelPicker* wheel() const { return wheel_; }
    QComboBox* slotCombo() const { return slotPicker; }
    int value() const { return value_; }
    std::function<void(const QString& profileID, const QString& channel, int value)> changed;

private:
    void refill();

    ShowStore* store;
    WheelPicker* wheel_;
    int value_;
    QComboBox* slotPicker;
    std::vector<buskview::PickerItem<int>> slotItems;
};

}  // namespace lumora
