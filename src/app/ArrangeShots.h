#pragma once

#include <functional>

#include <QString>

namespace lumora {

// Pictures of arranging the rig: folding the inspector, distributing and aligning, a turned truss,
// picked pipes and unistrut, a bar yoked out from a post, and close-ups of the light members.
void shootArrange(const QString& folder, const std::function<void(const QString&)>& print);
// Pipe and unistrut members seen close, across, front to back and upright; no store.
void shootMountCloseUps(const QString& folder);
// Members of every kind with fixtures mounted on their faces, in the main window and the stage.
void shootBeams(const QString& folder, const std::function<void(const QString&)>& print);

// The drawing aids in the room wizard, the layout editor and the stage, then the wizard over a
// traced floor plan; settings and trace folder of its own, gone at the end.
void shootDrawingAids(const QString& folder, const std::function<void(const QString&)>& print);

}  // namespace lumora
