#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "model/screens/ScreenLayout.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace lumora {

class ShowStore;

// What an output carries: the parts it leaves out, and whether a content video fills it. A feed is
// stored only while it says something, so an output that carries everything has none.
namespace OutputFeedRules {
struct PartToggle {
    ScreenPart part;
    QString title;
    QString tip;
};
const std::vector<PartToggle>& partToggles();
bool carries(const std::optional<ScreenFeed>& feed, ScreenPart part);
std::optional<ScreenFeed> withPart(const std::optional<ScreenFeed>& feed, ScreenPart part, bool carried);
std::optional<ScreenFeed> withVideoFill(const std::optional<ScreenFeed>& feed, bool fill);
std::optional<ScreenFeed> withVideoFit(const std::optional<ScreenFeed>& feed, ScreenFit fit);
QString fitTitle(ScreenFit fit);
QString videoFitTip(ScreenFit fit);
inline const QString kHeading = QStringLiteral("Carries");
inline const QString kHint = QStringLiteral("What goes out here of what its canvases show.");
inline const QString kVideoToggle = QStringLiteral("A content video fills it, full frame");
inline const QString kVideoTip = QStringLiteral(
    "While a video from Kestrune is up on a canvas this shows, it fills the whole picture on black, whatever the wall "
    "shows round it");
}  // namespace OutputFeedRules

// The output detail's "Carries" section; each control stores the output's new feed at once.
class OutputFeedSection : public QWidget {
    Q_OBJECT
public:
    OutputFeedSection(ShowStore& store, const ScreenOutput& output, QWidget* parent = nullptr);

    QCheckBox* partToggle(ScreenPart part) const;
    QCheckBox* videoToggle() const { return video_; }
    // Null while no video fills the output.
    QComboBox* fitMenu() const { return fit_; }
    QLabel* summary() const { return summary_; }

    void setCarried(ScreenPart part, bool carried);
    void setVideoFill(bool fill);
    void setVideoFit(ScreenFit fit);

private:
    void store(std::optional<ScreenFeed> feed);

    ShowStore& store_;
    ScreenOutput output;
    std::vector<std::pair<ScreenPart, QCheckBox*>> parts_;
    QCheckBox* video_;
    QComboBox* fit_ = nullptr;
    QLabel* summary_;
};

}  // namespace lumora
