#pragma once

#include <functional>
#include <optional>

#include <QScrollArea>

#include "model/core/Date.h"
#include "ui/busking/BuskingDevices.h"

namespace lumora {

class LastHeardCard;
class MappingsCard;
class NewMappingCard;
class QuickMapCard;
class ShowStore;

// The busking window's view: a header and four cards over the open show. It keeps nothing of its
// own; a learning it leaves armed is abandoned when it goes off screen.
class BuskingView : public QScrollArea {
    Q_OBJECT
public:
    BuskingView(ShowStore* store, std::optional<BuskingDevices> devices, std::function<Date()> now = [] { return Date::now(); },
                QWidget* parent = nullptr);
    LastHeardCard* lastHeard() const { return lastHeard_; }
    NewMappingCard* newMapping() const { return newMapping_; }
    QuickMapCard* quickMaps() const { return quickMaps_; }
    MappingsCard* mappings() const { return mappings_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    ShowStore* store;
    LastHeardCard* lastHeard_;
    NewMappingCard* newMapping_;
    QuickMapCard* quickMaps_;
    MappingsCard* mappings_;
};

}  // namespace lumora
