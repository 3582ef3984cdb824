#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace lumora {

// Whether the screens app is on this computer, whether it runs, and starting it.
class VistrelLauncher {
public:
    virtual ~VistrelLauncher() = default;
    virtual bool isInstalled() const = 0;
    virtual bool isRunning() const = 0;
    // Starts it in the background; the outcome is only logged.
    virtual void launch() = 0;
};

class NoVistrelLauncher : public VistrelLauncher {
public:
    bool isInstalled() const override { return false; }
    bool isRunning() const override { return false; }
    void launch() override {}
};

// The desktop entry "com.orvane.vistrel.desktop" of the XDG application folders; running is a
// live process of this user that runs its program; launching starts the Exec line without a shell.
class SystemVistrelLauncher : public VistrelLauncher {
public:
    bool isInstalled() const override;
    bool isRunning() const override;
    void launch() override;

    // The entry's command, split by the Desktop Entry rules with its field codes dropped; none
    // without an entry, an Exec line, or with one that doesn't split.
    static std::optional<QStringList> command();
};

// An Exec value split into arguments: double quotes group, backslash escapes \" \` \$ \\ inside
// them, field codes (%f %U ...) are dropped and %% is a percent sign. None for unbalanced quotes.
std::optional<QStringList> splitDesktopExec(const QString& exec);

}  // namespace lumora
