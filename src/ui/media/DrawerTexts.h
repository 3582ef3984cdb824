#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "model/media/IndexedMedia.h"
#include "model/media/MediaItem.h"
#include "store/MediaDrawer.h"

namespace lumora {

// The library drawer's sentences, worked out from plain values.
namespace DrawerTexts {

QString kindLabel(MediaDrawerKind kind);  // "All", "Pictures", "Videos", "Loops"
QString kindSymbol(MediaDrawerKind kind);  // empty for All

QString fieldHelp(bool hasSearch);
QString putUpHelp(const std::optional<QString>& targetTitle);
// "Video · 16:9 · A, B": kind, shape and the media folders that hold it.
QString folderDetail(const IndexedMedia& item, const QString& sourceText);
QString folderHelp(const IndexedMedia& item, const QString& folderDetail, const QStringList& reasons,
                   const QString& putUpHelp);
QString showHelp(const MediaItem& item, const QString& putUpHelp);
// The length as played: the trim's span, never below 0; none without a known duration.
std::optional<double> playedLength(const MediaItem& item);
QStringList keyHints(bool hasTarget, bool hasSearch);

QString needsSearch();
QString nothingFound(const QString& text, MediaDrawerKind kind);
QString readAs(const QStringList& understood);
QString noShowMedia(MediaDrawerKind kind);
QString nothingElse(MediaDrawerKind kind);
QString indexing();
QString nothingIndexed();
QString moreLike(const QString& name);
QString inUseTitle(const QString& name);
QString inUseMessage(const QStringList& uses);

}  // namespace DrawerTexts

}  // namespace lumora
