#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumora {

class LumoraHotMedia;
class LumoraMediaSearch;
class ShowStore;
class SubscriptionBrowser;
class SubscriptionDownloadFolderSetting;

// Settings ▸ Media: the folders the media index searches (add, remove, index now), the copies of
// share media kept on this computer, where subscription downloads go, and where the index lives and
// how far indexing has got.
class MediaSettingsView : public QWidget {
    Q_OBJECT

public:
    // Asks for folders to add; empty when the operator cancelled.
    using FolderChooser = std::function<QStringList(QWidget* parent)>;

    // Picks the subscriptions' download folder; none: the folder panel.
    using DownloadFolderChooser = std::function<std::optional<QString>(QWidget* parent, const QString& message,
                                                                       const std::optional<QString>& start)>;

    // With a subscription browser, the tab shows where its downloads go. `openWindow` opens a window
    // by its id (the Subscriptions button's); none: the application's own action.
    explicit MediaSettingsView(ShowStore* store, FolderChooser chooseFolders = {}, QWidget* parent = nullptr,
                               SubscriptionBrowser* subscriptions = nullptr, DownloadFolderChooser chooseDownloadFolder = {},
                               std::function<void(const QString& id)> openWindow = {});

    // The standard folder chooser: several folders, no files.
    static QStringList chooseFoldersWithDialog(QWidget* parent);

    QPushButton* addButton() const { return add; }
    QPushButton* indexNowButton() const { return indexNow; }
    // The trash button of each folder row, in the folders' order.
    QList<QPushButton*> removeButtons() const;
    QStringList texts() const;
    SubscriptionDownloadFolderSetting* downloadFolderSetting() const { return downloadFolder; }

private:
    void rebuild();

    ShowStore* store;
    LumoraMediaSearch* search = nullptr;
    LumoraHotMedia* hot = nullptr;
    FolderChooser chooseFolders;
    QVBoxLayout* body = nullptr;
    QPushButton* add = nullptr;
    QPushButton* indexNow = nullptr;
    QList<QPointer<QPushButton>> removes;
    SubscriptionBrowser* subscriptions = nullptr;
    DownloadFolderChooser chooseDownloadFolder;
    std::function<void(const QString&)> openWindow;
    SubscriptionDownloadFolderSetting* downloadFolder = nullptr;
};

}  // namespace lumora
