#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include "control/LumoraControlTarget.h"
#include "control/MainThreadHop.h"
#include "control/ScreensMediaStep.h"

namespace lumora {

class ControlScenes;
class ShowStore;

// The control API's road into the show: every operation runs on the main thread against the
// store while the server's thread waits, for at most the hop limit (then "not ready", nothing
// changed). Made on the main thread; once the store has gone every operation gives none. Without
// scenes given it uses the store's own (StoreControlScenes); tests give their own.
class StoreControlTarget final : public LumoraControlTarget {
public:
    static constexpr std::chrono::milliseconds defaultHopLimit{2000};
    static const QString lockedSentence;

    explicit StoreControlTarget(ShowStore& store, std::shared_ptr<ControlScenes> scenes = nullptr,
                                std::chrono::milliseconds hopLimit = defaultHopLimit);
    ~StoreControlTarget() override;

    // The keyboard-shortcut list comes from the key store, which lives above the control API;
    // until one is given GET /keyboard-shortcuts answers an empty object. Runs on the main thread.
    void setShortcutList(std::function<QJsonObject()> list);
    // GET /media/search, run on the main thread; throws LumoraAPI::Failure with its sentence. None:
    // the media search isn't set up.
    using MediaSearcher = std::function<QJsonObject(const std::map<QString, QString>& query, const ShowStore& store)>;
    void setMediaSearcher(MediaSearcher searcher);
    // The state report's "media_folders", run on the main thread; none: the report's own.
    void setMediaFoldersSection(std::function<QJsonObject()> section);
    // A POST /look's screens entries that search for media or name it by hash, resolved before
    // the look is applied. None: no media search, so such entries pass as they are, and a search
    // is refused.
    void setMediaResolver(ScreensMediaResolver resolver);

    void noteHeard() override;
    std::optional<QJsonObject> statusSnapshot() override;
    std::optional<SceneTaken> takeScene(const SceneCue& cue) override;
    std::optional<SceneListReceipt> receiveScenes(const QJsonObject& body) override;
    std::optional<QJsonObject> stateReport() override;
    std::optional<QJsonObject> shortcutList() override;
    std::optional<ScreenLayout> screensLayout() override;
    std::optional<QByteArray> previewJPEG(const QString& outputID) override;
    std::optional<ActionOutcome> searchMedia(const std::map<QString, QString>& query) override;
    ActionOutcome runLookAction(LookAction action, const QJsonObject& body) override;
    void setBPM(double bpm) override;
    void tap() override;
    void setBlackout(bool on) override;

    // One look action on the main thread: refused while locked (but recall), with edits forced
    // to the live look for its length.
    static ActionOutcome perform(ShowStore& store, ControlScenes& scenes, LookAction action, const QJsonObject& body);

    static const QString mainThreadMediaSentence;

    // How long a preview is asked for off the main thread, and how often.
    static constexpr std::chrono::milliseconds previewWait{1500};
    static constexpr std::chrono::milliseconds previewRetry{100};

private:
    // The look's media step, waited for off the main thread for at most the hop limit; none on the
    // main thread, when the store has gone or when the limit passed.
    std::optional<ScreensMediaStep> resolveOnMain(const QJsonObject& body);

    // Runs the work with the store on the main thread; none when the store has gone.
    template <class Work>
    auto onMain(Work&& work) -> std::optional<std::invoke_result_t<Work&, ShowStore&>> {
        using Result = std::invoke_result_t<Work&, ShowStore&>;
        return hop_.run([&]() -> std::optional<Result> {
            if (!store_) return std::nullopt;
            return work(*store_);
        });
    }

    std::unique_ptr<QObject> anchor_;  // lives on the main thread: where the hops go
    QPointer<ShowStore> store_;
    std::shared_ptr<ControlScenes> scenes_;
    std::function<QJsonObject()> shortcutList_;
    MediaSearcher mediaSearcher_;
    std::function<QJsonObject()> mediaFolders_;
    ScreensMediaResolver mediaResolver_;
    std::chrono::milliseconds hopLimit_;
    MainThreadHop hop_;
};

}  // namespace lumora
