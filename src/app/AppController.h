#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "screens/VistrelLink.h"

namespace lumora {
class MediaFileCheck;
}

namespace lumora {

class ControlPairing;
class ControlServer;
class KeyShortcutStore;
class LightingEngine;
class LumoraHotMedia;
class LumoraMediaSearch;
class LumoraUpdater;
class MainScheduler;
class MidiBackend;
class MidiBeatInput;
class MidiFeedbackPort;
class MidiFeedbackSender;
class MidiSetupWatch;
class MidiTempoTarget;
class OutputRDMTransport;
class PadLightUpdates;
class RDMManager;
class Scheduler;
class SettingsStore;
class ShowStore;
class StoreControlTarget;
class TaskScheduler;
class UDPNetwork;
class UptimeClock;

// What the controller is built over. Every empty slot gets the real thing; tests fill them with
// doubles that record what the services did.
struct AppSetup {
    bool demo = false;
    QString supportFolder;                   // where show.json and pairing.json live; empty: the user's
    SettingsStore* settings = nullptr;       // user defaults; none: the real settings file. A demo run keeps its own in memory
    const UptimeClock* uptime = nullptr;     // none: the system uptime
    TaskScheduler* tasks = nullptr;          // the store's timers; none: Qt timers
    std::unique_ptr<LightingEngine> engine;  // none: the store makes its own on the real network
    MidiBackend* midiIn = nullptr;           // none: the system's MIDI
    MidiBackend* midiOut = nullptr;
    MainScheduler* main = nullptr;           // where MIDI input hands its messages; none: Qt's
    int midiWatchMs = 1000;                  // how often the MIDI set-up is looked at; 0: only when asked
    quint16 port = 51770;                    // 0: any free port
    std::function<void(ShowStore&)> fillDemo;  // none: the sample rig

    AppSetup();
    ~AppSetup();
    AppSetup(AppSetup&&) noexcept;
    AppSetup& operator=(AppSetup&&) noexcept;
};

// Owns the console's long-lived services for the whole run: builds them in their order, wires
// them to each other, starts them, and stops them again at quit. Main thread only.
class AppController {
public:
    explicit AppController(AppSetup setup = AppSetup());
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The last save, the pads dark, the engine stopped (hazers off, streams ended, sockets
    // closed). Runs once; later calls do nothing.
    void quit();
    bool hasQuit() const { return quitDone; }

    // Sends every wanted pad light again from scratch: the MIDI set-up changed.
    void resendPadFeedback();
    // One look at the MIDI set-up now, as the watch's timer does: a MIDI system that came (a JACK
    // server started after the console) opens the input and the feedback port.
    void checkMidiSetup();
    // Whether DMX is going out: the show's output is switched on.
    bool isSendingDMX() const;

    bool demo() const { return demoRun; }
    ShowStore& store() { return *store_; }
    KeyShortcutStore& keys() { return *keys_; }
    ControlPairing& pairing() { return *pairing_; }
    RDMManager& rdm() { return *rdm_; }
    LumoraUpdater* updater() { return updater_.get(); }  // none in a demo run
    LumoraHotMedia* hotMedia() { return hotMedia_.get(); }  // none in a demo run
    ControlServer& server() { return *server_; }
    MidiBeatInput& midi() { return *midi_; }
    MidiFeedbackPort& midiFeedback() { return *midiFeedback_; }
    MidiFeedbackSender& feedbackSender() { return *feedbackSender_; }
    const std::shared_ptr<StoreControlTarget>& target() const { return target_; }
    LumoraMediaSearch& mediaSearch() { return *mediaSearch_; }
    // The link to the screens app; none in a demo run.
    VistrelLink* screens() { return screens_.get(); }

    // The media search over an index folder: watching folders and volumes or not, and with the
    // folder list in the user defaults or (the demo, the snapshots) in memory.
    static std::shared_ptr<LumoraMediaSearch> makeMediaSearch(const QString& indexFolder, SettingsStore& defaults, bool watches,
                                                              std::optional<QString> desktop);
    static std::shared_ptr<LumoraMediaSearch> makeMediaSearch(const QString& indexFolder, bool watches);
    // The show's media file and name for a hash, current or held; nothing once the store is gone.
    // A file read from a share (an item's origin) goes to the screens only once its bytes are
    // known to hash to the item's name; `check` says so.
    static VistrelLink::MediaLookup screensMedia(ShowStore& store, std::shared_ptr<MediaFileCheck> check = {});

private:
    void wireMidi();
    void wireScreens();
    // Takes the link off the store and the engine and ends it, while the store's clock and
    // timers it leans on are still there.
    void unwireScreens();
    void removeDemoIndex();
    // Logs when MIDI as a whole, input and feedback, comes on or goes off.
    void noteMidiState();

    bool demoRun = false;
    bool quitDone = false;
    bool midiOn = false;
    std::unique_ptr<MainScheduler> ownMain;
    MainScheduler* mainScheduler = nullptr;
    std::unique_ptr<MidiBackend> ownMidiIn;
    std::unique_ptr<MidiBackend> ownMidiOut;
    std::unique_ptr<Scheduler> rdmScheduler;
    std::unique_ptr<OutputRDMTransport> rdmTransport;
    std::shared_ptr<MidiTempoTarget> tempo;

    std::unique_ptr<SettingsStore> demoSettings;
    std::unique_ptr<ShowStore> store_;
    // The only owner of the link: the store reports through it weakly and its sender is detached
    // before the link goes.
    std::shared_ptr<VistrelLink> screens_;
    std::shared_ptr<MediaFileCheck> shareFileCheck;
    std::shared_ptr<KeyShortcutStore> keys_;
    std::shared_ptr<StoreControlTarget> target_;
    std::unique_ptr<ControlPairing> pairing_;
    std::unique_ptr<RDMManager> rdm_;
    std::unique_ptr<LumoraUpdater> updater_;
    std::shared_ptr<LumoraHotMedia> hotMedia_;
    std::unique_ptr<ControlServer> server_;
    std::shared_ptr<MidiBeatInput> midi_;
    std::unique_ptr<MidiFeedbackPort> midiFeedback_;
    std::unique_ptr<MidiFeedbackSender> feedbackSender_;
    std::shared_ptr<PadLightUpdates> pads;
    std::unique_ptr<MidiSetupWatch> midiWatch;
    std::shared_ptr<LumoraMediaSearch> mediaSearch_;
    std::optional<QString> demoIndexFolder;  // removed at quit
};

}  // namespace lumora
