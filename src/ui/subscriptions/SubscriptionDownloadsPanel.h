#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QFrame>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace lumora {

class SubscriptionBrowser;
class SubscriptionDestinationNoteView;
class SubscriptionDownload;

// The downloads popover: where files are filed, the folder's notes, and one row per download with
// its state, progress or result, and what can be done with it.
class SubscriptionDownloadsPanel : public QFrame {
    Q_OBJECT
public:
    explicit SubscriptionDownloadsPanel(SubscriptionBrowser& browser, QWidget* parent = nullptr);
    std::function<std::optional<QString>(const QString&, const std::optional<QString>&)> chooseFolder;
    // The moment a use's follow-ups are judged settled at; tests set it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    void refresh();
    // The widget standing for a download's row; for tests.
    QWidget* row(const SubscriptionDownload& download) const;

private:
    QWidget* makeRow(const std::shared_ptr<SubscriptionDownload>& download);
    void refreshSoon();

    SubscriptionBrowser& browser;
    QPushButton* clear = nullptr;
    QLabel* filing = nullptr;
    QLabel* away = nullptr;
    SubscriptionDestinationNoteView* notes = nullptr;
    QLabel* empty = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* rows = nullptr;
    QVBoxLayout* rowsLayout = nullptr;
    std::map<const SubscriptionDownload*, QWidget*> shown;
    bool refreshQueued = false;
};

}  // namespace lumora
