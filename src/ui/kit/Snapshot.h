#pragma once

#include <chrono>
#include <memory>

#include <QString>

class QWidget;

namespace lumora {

// How long the event loop runs before the picture is taken, so the view appears, gets its first
// updates and settles. Tests that drive their views' timers themselves pass zero.
inline constexpr std::chrono::milliseconds kSnapshotSettle{800};

// Draws `view` in a window that is never shown on any screen, `width` × `height` points, in the dark
// appearance, and writes it as PNG to `folder`/`name`, printing "wrote <path>". An existing file is
// overwritten; a picture that cannot be written is skipped without a word. The view is destroyed
// with its window: every picture starts from a fresh view tree.
void writeSnapshot(std::unique_ptr<QWidget> view, const QString& name, const QString& folder, double width,
                   double height, std::chrono::milliseconds settle = kSnapshotSettle);

// A view on the panel colour, for sheets and popovers shot on their own: filling the frame, or at its
// own width centred at the top; `padding` points on every edge.
std::unique_ptr<QWidget> onPanelBackground(QWidget* view, bool fill = false, int padding = 0);

// Deletes a temporary folder with everything in it; any error is ignored.
void removeSnapshotFolder(const QString& folder);

}  // namespace lumora
