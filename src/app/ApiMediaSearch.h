#pragma once

#include <map>
#include <optional>

#include <QJsonObject>
#include <QString>

#include "model/media/IndexedMedia.h"
#include "model/media/MediaSearch.h"

namespace lumora {

class LumoraMediaSearch;
class ShowStore;

// GET /media/search: a sentence searched in the media folders and the show's library, fitted to
// one screen's shape when a canvas or area is named. Here, where the control API and the media
// search meet; main thread.
namespace LumoraAPI {

// Throws LumoraAPI::Failure with the sentence: no media search, or a canvas or area not found.
QJsonObject searchMedia(const std::map<QString, QString>& query, const ShowStore& store, const LumoraMediaSearch* search);
QJsonObject resultReport(const MediaSearchResult& result, const MediaSearchQuery& query, const ShowStore& store,
                         const LumoraMediaSearch* search, std::optional<double> ratio);
QString emptySearchNote(const QString& sentence, const LumoraMediaSearch& search);
// What a search or a hash asked of the index says while the index is still being opened.
QString indexOpeningNote();
QJsonObject foldersReport(const LumoraMediaSearch& search);
// The state report's "media_folders": the folders report and how to search them, or that there is
// no media search.
QJsonObject mediaFoldersSection(const LumoraMediaSearch* search);

}  // namespace LumoraAPI
}  // namespace lumora
