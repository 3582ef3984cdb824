#pragma once

#include <functional>
#include <optional>

#include <QObject>

namespace lumora {

class UptimeClock;

// Watches the aim key (Ctrl here) across the application. `held` while it is down without Alt or
// Super; a tap is a press let go within 0.6 s with nothing else between (no key, no click, no
// shortcut, no Alt or Super), and only counts while `toggles` says taps switch tools.
class AimKey : public QObject {
    Q_OBJECT
public:
    static constexpr double kTapSeconds = 0.6;

    explicit AimKey(QObject* parent = nullptr);
    ~AimKey() override;

    bool held() const { return held_; }
    bool interrupted() const { return interrupted_; }
    void setInterrupted(bool interrupted) { interrupted_ = interrupted; }
    std::function<void()> onTap;
    // Asked at each release, so a changed setting counts at once; without one taps do nothing.
    std::function<bool()> toggles;
    // The clock that times a press; the system's uptime unless a test gives its own.
    void setClock(const UptimeClock* clock);

    // Each does nothing when already so.
    void start();
    void stop();
    bool isStarted() const { return started; }
    // Lets go without a tap: the application lost the keyboard, or the watching stops.
    void release();
    // Holds or lets go as the keyboard's modifiers really are now, without a tap. Key releases
    // never reach a window that a dialog blocks, so this runs when a modal closes and when a window
    // of the application gets the keyboard back.
    void readModifiers();
    // The keyboard's modifiers as they are now; the window system's unless a test gives its own.
    std::function<Qt::KeyboardModifiers()> queryModifiers;

    // The modifiers after a change: the aim key, and Alt or Super, which spoil it.
    void modifiersChanged(bool aimDown, bool spoilerDown);
    // A key, a click or a shortcut while the key is down: letting go is no longer a tap.
    void otherInput();

signals:
    void heldChanged(bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHeld(bool held);
    double now() const;

    const UptimeClock* clock = nullptr;
    bool started = false;
    bool held_ = false;
    bool interrupted_ = false;
    std::optional<double> downAt;
};

}  // namespace lumora
