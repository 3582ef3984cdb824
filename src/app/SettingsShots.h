#pragma once

#include <QString>

namespace lumora {

class ShowStore;

// The settings window's tabs on the demo rig: settings-output.png, settings-tempo.png,
// settings-stage.png, settings-orvane.png (the `settings` word).
void shootSettingsTabs(const QString& folder);
// The Screens tab over a link of its own that never starts (settings-screens.png): another computer
// at a typed local name, both toggles on, no tokens, no launcher, browser or release feed. The
// screens setup group's ninth shot; the store lends the link its tasks and clock.
void shootScreensSettings(ShowStore& store, const QString& folder);
// The keyboard tab at rest, the whole list, and a key that conflicts, is refused and is taken
// (settings-keyboard*.png), on the catalogue's default keys kept in memory: the user's stored keys
// are never read or touched.
void shootKeyboardSettings(const QString& folder);

}  // namespace lumora
