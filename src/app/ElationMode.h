#pragma once

#include <functional>

#include <QString>
#include <QUrl>

namespace lumora::CLI {

// Searches the maker's site for the query, prints each product's title with its type, then reads
// the first product's DMX chart and prints its draft, warnings last. Writes nothing. False after
// "nothing found" or "failed: " and the reason.
bool runElation(const QString& query, const std::function<void(const QString&)>& print, const QUrl& site);

// The site of the settings ("elationSiteURL"), else the public one.
QUrl elationSiteFromSettings();

}  // namespace lumora::CLI
