#pragma once

#include <functional>
#include <optional>

#include <QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumora {

class SubscriptionBrowser;
class SubscriptionDownload;

// The downloads popover: where files are filed, the folder's notes, and one row per download with
// its state, progress or result, and what can be done with it.
class SubscriptionDownloadsPanel : public QFrame {
    Q_OBJECT
public:
    explicit SubscriptionDownloadsPanel(SubscriptionBrowser& browser, QWidget* parent = nullptr);
    std::function<std::optional<QString>(const QString&, const std::optional<QString>&)> chooseFolder;
    void refresh();
    // The widget standing for a download's row; for tests.
    QWidget* row(const SubscriptionDownload& download) const;

private:
    QWidget* makeRow(const std::shared_ptr<SubscriptionDownload>& download);

    SubscriptionBrowser& browser;
    QPushButton* clear = nullptr;
    QLabel* filing = nullptr;
    QLabel* away = nullptr;
    QLabel* scope = nullptr;
    QPushButton* narrow = nullptr;
    QLabel* empty = nullptr;
    QWidget* rows = nullptr;
    QVBoxLayout* rowsLayout = nullptr;
    std::map<const SubscriptionDownload*, QWidget*> shown;
};

}  // namespace lumora
