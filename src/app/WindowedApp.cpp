#include "app/WindowedApp.h"

#include <QApplication>
#include <QMessageBox>

#include "app/AppController.h"
#include "app/AppVersion.h"
#include "app/LumoraUpdater.h"
#include "app/QuitSignals.h"
#include "control/ControlServer.h"
#include "midi/MidiBeatInput.h"
#include "midi/MidiFeedbackPort.h"
#include "screens/VistrelLink.h"
#include "store/ShowStore.h"
#include "ui/main/AboutBox.h"
#include "app/SubscriptionWindow.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "ui/main/AppWindows.h"
#include "ui/main/MainWindow.h"
#include "ui/media/SubscriptionsButton.h"
#include "ui/patch/AddFixtureSheet.h"
#include "ui/stage/StagePreviewWatch.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WindowEnvironment.h"

namespace lumora {

namespace {

// The screens link's output pictures as the stage takes them.
std::shared_ptr<StagePreviewSource> stagePreviewsOf(VistrelLink& link) {
    auto source = std::make_shared<StagePreviewSource>();
    source->watch = [&link](const std::set<QString>& outputs) { return link.watchPreviews(outputs); };
    source->unwatch = [&link](const QUuid& watch) { link.unwatchPreviews(watch); };
    source->picture = [&link](const QString& output) -> std::optional<QImage> {
        const auto preview = link.preview(output);
        if (!preview || preview->image.isNull()) return std::nullopt;
        return preview->image;
    };
    source->onArrival = [&link](QObject* context, std::function<void()> arrived) {
        QObject::connect(&link, &VistrelLink::previewsChanged, context, std::move(arrived));
    };
    return source;
}

}  // namespace

WindowServices windowServices(AppController& controller, AppWindows& windows, std::function<SubscriptionBrowser*()> subscriptions) {
    WindowServices services;
    services.busking = BuskingDevices{
        [&controller] { return controller.midi().sourceNames(); },
        [&controller] { return controller.midi().destinationName(); },
        [&controller] { return controller.midiFeedback().destinations(); },
        [&controller] { return controller.midi().isRunning(); },
    };
    WindowEnvironment& env = services.window;
    env.openWindow = [&windows](const QString& id) { windows.open(id); };
    env.openSettings = [&windows] { windows.openSettings(); };
    env.openSettingsTab = [&windows](const QString& tab) { windows.openSettings(tab); };
    env.store = &controller.store();
    env.keys = &controller.keys();
    env.pairing = &controller.pairing();
    env.rdm = &controller.rdm();
    env.screens = controller.screens();
    if (VistrelLink* link = controller.screens()) env.stagePreviews = stagePreviewsOf(*link);
    env.showAbout = [] { showAboutBox(appVersion(), QApplication::activeWindow()); };
    SettingsEnvironment& settings = services.settings;
    settings.store = &controller.store();
    settings.keys = &controller.keys();
    settings.pairing = &controller.pairing();
    settings.midi = &controller.midi();
    settings.midiFeedback = &controller.midiFeedback();
    settings.screens = controller.screens();
    settings.openWindow = env.openWindow;
    settings.announced = [&controller] { return controller.server().isAnnounced(); };
    settings.listening = [&controller] { return controller.server().listenAddress(); };
    settings.subscriptions = std::move(subscriptions);
    return services;
}

int runWindowedApp(int argc, char** argv, bool demo, const std::function<void(const WindowEnvironment&)>& shown) {
    // The Subscriptions window's web views share the window's GL contexts; set before the
    // application exists, it starts nothing.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The add-fixture sheet reaches the online catalogues and the maker's site in the console itself.
    AddFixtureSheet::setOnlineSources(true);
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orvane.lumora"));
    applyDarkAppearance(app);
    // Closing the main window does not end the run under a platform with no windows to close;
    // the Quit command and the signals do.
    QuitSignals quitSignals([] { QCoreApplication::exit(0); });

    AppSetup setup;
    setup.demo = demo;
    AppController controller(std::move(setup));
    // The will-terminate moment: the loop is ending, every window still stands.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&controller] { controller.quit(); });

    // Made when its window first opens: start-up never starts the web engine. It outlives the windows.
    std::unique_ptr<SubscriptionApp> subscriptions;
    AppWindows windows(&controller.store());
    const auto subscriptionApp = [&]() -> SubscriptionApp& {
        if (!subscriptions) subscriptions = std::make_unique<SubscriptionApp>(controller.store(), controller.mediaSearch(), demo);
        return *subscriptions;
    };
    windows.setContent(QStringLiteral("subscriptions"), [&](QWidget* parent) { return subscriptionApp().makeView(parent); });
    // The Media tab's download-folder block reads the browser's settings; no site is opened for it.
    WindowServices services = windowServices(controller, windows, [&] { return subscriptionApp().browser.get(); });
    windows.setBuskingDevices(services.busking);
    windows.setSettingsEnvironment(services.settings);
    const WindowEnvironment& env = services.window;
    SubscriptionsButton::setApplicationAction(env.openWindow);
    MainWindow window(env);
    windows.setMainWindow(&window);
    if (LumoraUpdater* updater = controller.updater())
        window.setCheckForUpdates([updater, &window] {
            QMessageBox::information(&window, QStringLiteral("Lumora"), updater->checkForUpdates());
        });
    window.show();
    if (shown) shown(env);
    const int status = app.exec();
    SubscriptionsButton::setApplicationAction({});
    controller.quit();
    controller.store().keepShowUntilExit();
    return status;
}

}  // namespace lumora
