#pragma once

#include <QWidget>

class QRadioButton;

namespace lumora {

class SettingsStore;

// The "Stage" tab: this computer's choices of length unit, aim key and 3-D look direction, kept in
// the user defaults and seen at once by every view that reads them.
class StageSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit StageSettingsView(SettingsStore* settings, QWidget* parent = nullptr);

    QRadioButton* metric() const { return metric_; }
    QRadioButton* imperial() const { return imperial_; }
    QRadioButton* holdToAim() const { return hold_; }
    QRadioButton* tapToAim() const { return tap_; }
    QRadioButton* dragUpLooksUp() const { return up_; }
    QRadioButton* dragDownLooksUp() const { return down_; }
    void refresh();

private:
    SettingsStore* settings;
    QRadioButton* metric_ = nullptr;
    QRadioButton* imperial_ = nullptr;
    QRadioButton* hold_ = nullptr;
    QRadioButton* tap_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
};

}  // namespace lumora
