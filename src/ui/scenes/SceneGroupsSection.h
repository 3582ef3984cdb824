#pragma once

#include <QWidget>

namespace lumora {

class ScenesPanelHost;

// Under the controller's service list: "Lumora’s own scenes" (each with its sub-scenes) and the
// folded group of looks kept for other services. The service list puts it below its rows.
class SceneGroupsSection : public QWidget {
public:
    SceneGroupsSection(ScenesPanelHost* panel, bool locked, QWidget* parent = nullptr);
};

}  // namespace lumora
