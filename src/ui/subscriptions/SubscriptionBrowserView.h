#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QPointer>
#include <QWidget>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWebEngineView;

namespace lumora {

class SubscriptionBrowser;
class SubscriptionPageDialogs;
class SubscriptionWebTab;
class SubscriptionDownloadsButton;
class SubscriptionDownloadsPanel;

// The Subscriptions window: the toolbar of the site on show, its loading line, the browser's
// notice, the page's problem, the versions of a ZivEredida asset page, and the page itself. Each
// site keeps its own page view while another is shown.
class SubscriptionBrowserView : public QWidget {
    Q_OBJECT
public:
    // `tabOf` gives the selected site's web tab (made on first use).
    SubscriptionBrowserView(SubscriptionBrowser& browser, std::function<SubscriptionWebTab&()> tabOf,
                            QWidget* parent = nullptr);
    ~SubscriptionBrowserView() override;

    // Folder panels and dialogs go through these, so tests answer for the operator.
    std::function<std::optional<QString>(const QString& message, const std::optional<QString>& start)> chooseFolder;
    std::function<bool(const QString& title, const QString& text, const QString& action)> confirm;

    QLineEdit* addressField() const { return address; }
    QWebEngineView* shownView() const;
    // The console's own page for a site that can't be reached, when it shows.
    QWidget* unreachablePage() const { return unreachable; }
    QToolButton* signOutControl() const { return signOutButton; }
    void refresh();
    void openAddSite();
    void openDownloads();
    SubscriptionDownloadsPanel* downloadsPanel() const { return panel; }
    SubscriptionDownloadsButton* downloadsStatusButton() const { return downloadsButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTab();
    void rebuildStrip();
    void fillFolderMenu();
    void signOut();

    SubscriptionBrowser& browser;
    std::function<SubscriptionWebTab&()> tabOf;
    QPointer<SubscriptionWebTab> tab;
    QString shownSite;
    QString lastURL;

    QComboBox* sites = nullptr;
    QToolButton* addMenu = nullptr;
    QToolButton* back = nullptr;
    QToolButton* forward = nullptr;
    QToolButton* reload = nullptr;
    QToolButton* home = nullptr;
    QLineEdit* address = nullptr;
    QToolButton* folderMenu = nullptr;
    SubscriptionDownloadsButton* downloadsButton = nullptr;
    QToolButton* signOutButton = nullptr;
    QProgressBar* loading = nullptr;
    QFrame* divider = nullptr;
    QWidget* noticeRow = nullptr;
    QLabel* noticeText = nullptr;
    QWidget* problemRow = nullptr;
    QLabel* problem = nullptr;
    QWidget* unreachable = nullptr;
    QLabel* unreachableText = nullptr;
    QWidget* strip = nullptr;
    QVBoxLayout* stripLayout = nullptr;
    QStackedWidget* pages = nullptr;
    std::map<QString, QWebEngineView*> views;
    SubscriptionDownloadsPanel* panel = nullptr;
    std::unique_ptr<SubscriptionPageDialogs> dialogs;
    bool refreshing = false;
};

}  // namespace lumora
