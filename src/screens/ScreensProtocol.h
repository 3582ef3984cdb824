#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "model/screens/ScreenMessage.h"
#include "model/screens/ScreenSample.h"
#include "model/screens/VistrelHealth.h"
#include "screens/ScreensFailure.h"

// The screens app's wire contract as the console sees it: addresses, reply readers and texts.
// Everything here is pure, so that each reader can be table-tested and fuzzed without a network.
namespace lumora::vistrel {

inline constexpr int defaultPort = 51771;
inline constexpr qint64 hashPiece = 4'194'304;
// Replies are read into memory: a peer must not make the console hold more than this.
inline constexpr qint64 jsonReplyLimit = 4'194'304;
inline constexpr qint64 previewReplyLimit = 16'777'216;
inline constexpr qint64 eventMessageLimit = 4'194'304;
inline constexpr int requestTimeoutMs = 60'000;
inline constexpr int uploadTimeoutMs = 1'800'000;

inline constexpr char controlHeader[] = "x-vistrel-control";

// "http://127.0.0.1:51771": the screens app on this computer.
const QUrl& thisMac();

// The base's text without trailing "/" followed by `path`; none when that is no valid URL.
std::optional<QUrl> endpointUrl(const QUrl& base, const QString& path);

// Our own table of standard status texts: a peer's reason phrase is never shown.
QString statusText(int status);

// A text the peer sent, fit for a log line or a window: no control characters, at most 300
// characters.
QString peerText(const QString& text);

struct ErrorReply {
    std::optional<QString> error;
    std::optional<bool> needsPairing;

    bool operator==(const ErrorReply&) const = default;
};
// A body that is no such object counts as both keys absent; a key of the wrong type as absent.
ErrorReply readErrorReply(const QByteArray& body);

// The failure of a reply whose status lies outside 200-299.
ScreensFailure refusal(int status, const QByteArray& body);

struct HealthExtra {
    bool authorized = false;
    bool local = false;
    std::optional<double> clock;
    std::optional<ScreenMessageState> messages;

    bool operator==(const HealthExtra&) const = default;
};
// Each key on its own: a wrongly typed one counts as missing and spoils no other.
HealthExtra readHealthExtra(const QByteArray& body);

// `missingMedia` of a /look reply, or `missing` of a keep reply: anything unreadable is empty.
std::vector<QString> readStringList(const QByteArray& body, const QString& key);

// Strict readers of success replies; the failure names the record as the operator sees it.
ScreensOutcome<VistrelHealth> readHealth(const QByteArray& body);
ScreensOutcome<QString> readPairToken(const QByteArray& body);
ScreensOutcome<std::vector<ScreenSample>> readSamples(const QByteArray& body);

// The media type of an upload by the file name's extension; none for any other.
std::optional<QString> mediaTypeForExtension(const QString& extension);

// Why an events upgrade that never opened ended, from its HTTP status (0: none, or not HTTP).
ScreensFailure eventsFailure(int status);

// The operator's sentences.
QString cantReach(const QString& why);
QString notHttp();
QString tooLarge();
QString unreadable(const QString& record, const QString& why);
QString unknownMediaType(const QString& fileName);
QString infoAddressMakesNoUrl();
QString updateAddressReadsAsNone();

}  // namespace lumora::vistrel
