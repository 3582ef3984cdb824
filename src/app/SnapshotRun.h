#pragma once

#include <functional>
#include <optional>

#include <QString>

namespace lumora {

// The documentation pictures: the demo rig's main window and stage, or the one group a word names.
// Every picture written prints "wrote <path>"; groups not built yet print a line saying so. Never
// fails: a picture that cannot be written is skipped.
void runSnapshots(const QString& folder, const std::optional<QString>& only,
                  const std::function<void(const QString&)>& print);

// The group words the run knows, in the order of its table.
const QStringList& snapshotGroupWords();

}  // namespace lumora

namespace lumora {

// The whole mode from the command line: an offscreen application of its own, the run, status 0.
int runSnapshotMode(const std::optional<QString>& folder, const std::optional<QString>& only,
                    const std::function<void(const QString&)>& print);

}  // namespace lumora
