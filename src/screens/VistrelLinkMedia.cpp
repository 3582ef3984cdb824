/*
 * Brings media files to the connected Vistrel app and tells it which to keep and which to drop.
 * uploadAll walks a list one file at a time through upload, which hashes the file on disk, asks
 * the peer whether it has those bytes, sends them if not and records the result in knownMedia_.
 * sendKeep sends the list of hashes to hold on to, and sendForget deletes old ones one by one,
 * giving way to a keep list that is still waiting. Callbacks hold the link by QPointer, so an
 * answer that outlives the link does nothing and doesn't call done either.
 */
#include "screens/VistrelLink.h"

#include <utility>

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include "screens/ScreensProtocol.h"
#include "screens/VistrelLog.h"
#include "screens/VistrelPeerValues.h"

namespace lumora {

bool VistrelLink::isMediaHash(const QString& text) { return vistrel::isMediaHash(text); }

void VistrelLink::setUploading(std::optional<QString> name) { assign(uploading_, std::move(name), &VistrelLink::uploadingChanged); }

// Works by recursion: the front hash is taken off and uploaded, and the callback calls uploadAll
// with the rest, so two files of one list are never in flight together. For [a, b, c], a failure
// passed on for b ends the run and c isn't tried. An empty list reports success at once.
void VistrelLink::uploadAll(std::vector<QString> hashes, std::shared_ptr<VistrelClient> client, bool check,
                            std::function<void(std::optional<ScreensFailure>)> done) {
    if (hashes.empty()) return done(std::nullopt);
    const QString hash = hashes.front();
    hashes.erase(hashes.begin());
    QPointer<VistrelLink> self(this);
    upload(hash, client, check, [self, hashes = std::move(hashes), client, check, done](std::optional<ScreensFailure> failed) {
        if (!self) return;
        if (failed) return done(failed);
        self->uploadAll(hashes, client, check, done);
    });
}

// With check set, the peer is asked about the hash first, so a file it already has costs no disk
// read. If it lacks the file, upload calls itself with check off. A failure of that first question
// goes to done as it is, without the sorting that finish does below.
void VistrelLink::upload(const QString& hash, std::shared_ptr<VistrelClient> client, bool check,
                         std::function<void(std::optional<ScreensFailure>)> done) {
    QPointer<VistrelLink> self(this);
    if (check) {
        client->hasMedia(hash, [self, hash, client, done](ScreensOutcome<bool> has) {
            if (!self) return;
            if (!has.ok()) return done(has.failure());
            if (has.value()) {
                self->knownMedia_.insert(hash);
                return done(std::nullopt);
            }
            self->upload(hash, client, false, done);
        });
        return;
    }
    const std::optional<MediaFile> file = media_(hash);
    // A file gone from the library sets a problem text but isn't reported as a failure, so
    // uploadAll goes on to the next hash.
    if (!file) {
        setProblemText(QStringLiteral("A backdrop names media that isn’t in the library any more, so Vistrel can’t show it."));
        return done(std::nullopt);
    }
    setUploading(file->name);
    // Ends one upload, whatever its outcome; a failure reaches the lane only when it must.
    auto finish = [self, name = file->name, done](std::optional<ScreensFailure> failed) {
        if (!self) return;
        self->setUploading(std::nullopt);
        // These two cases stop the whole list in uploadAll. Another failure, a 500 for example,
        // becomes a problem text with the file's name and done gets nullopt, so the remaining
        // files still go.
        if (failed && (failed->status == 0 || failed->needsPairing)) return done(failed);
        if (failed)
            self->setProblemText(QStringLiteral("“") + name + QStringLiteral("” didn’t go to Vistrel: ") +
                                 vistrel::peerText(failed->message));
        done(std::nullopt);
    };
    client->fileHash(file->path, [self, hash, client, file = *file, finish](std::optional<QString> sent, QString why) {
        if (!self) return;
        if (!sent) {
            self->setUploading(std::nullopt);
            self->setProblemText(QStringLiteral("“") + file.name + QStringLiteral("” couldn’t be read: ") + why);
            return finish(std::nullopt);
        }
        auto landed = [self, hash, sent = *sent, name = file.name, finish] {
            if (!self) return;
            // What the peer now holds is the content read from disk. If that differs from what was
            // listed, the listed hash stays out of knownMedia_ and isn't taken for present.
            self->knownMedia_.insert(sent);
            if (sent != hash)
                qCCritical(lcVistrel).noquote() << "media" << hash << "hashed as" << sent << "on the way out";
            qCInfo(lcVistrel).noquote() << "sent" << name << "to Vistrel";
            finish(std::nullopt);
        };
        client->hasMedia(*sent, [self, client, sent = *sent, path = file.path, landed, finish](ScreensOutcome<bool> has) {
            if (!self) return;
            if (!has.ok()) return finish(has.failure());
            if (has.value()) return landed();
            client->upload(path, sent, [self, landed, finish](ScreensOutcome<QString> up) {
                if (!self) return;
                if (!up.ok()) return finish(up.failure());
                landed();
            });
        });
    });
}

void VistrelLink::sendKeep(const std::shared_ptr<VistrelClient>& client, std::function<void(bool)> done) {
    if (!latestKeep_) return done(true);
    // keepRefused_ holds an app version for which keep requests are skipped. Once health reports
    // another version, or while health is unset, the request goes out again.
    if (keepRefused_ && health_ && health_->version == *keepRefused_) return done(true);
    // A copy, because latestKeep_ may be replaced before the answer comes, and the answer has to
    // be compared with the list it belongs to.
    const QStringList sent = *latestKeep_;
    QJsonObject body{{QStringLiteral("source"), QStringLiteral("lumora")},
                     {QStringLiteral("hashes"), QJsonArray::fromStringList(sent)}};
    QPointer<VistrelLink> self(this);
    client->sendJSON("PUT", QStringLiteral("/media/keep"), body, [self, client, sent, done](ScreensOutcome<QByteArray> r) {
        if (!self) return;
        if (!r.ok()) return done(self->requestFailed(r.failure(), Kind::keep, client));
        if (!self->isCurrent(client)) return done(false);
        // Only hashes of the list sent: the peer can't make us hold names of its choosing.
        QStringList missing;
        for (const QString& hash : vistrel::readStringList(r.value(), QStringLiteral("missing")))
            if (sent.contains(hash) && !missing.contains(hash)) missing.append(hash);
        self->assign(self->keepMissing_, missing, &VistrelLink::keepMissingChanged);
        done(true);
    });
}

// Deletes the front hash, then calls itself on the answer until forgetting_ is empty. The checks
// at the top therefore run again between two deletes.
void VistrelLink::sendForget(const std::shared_ptr<VistrelClient>& client, std::function<void(bool)> done) {
    if (keepRefused_ && health_ && health_->version == *keepRefused_) {
        forgetting_.clear();
        return done(true);
    }
    if (forgetting_.isEmpty()) return done(true);
    // A keep list still waiting may name one of these hashes again, so forgetting is marked for
    // later and the list stays as it is.
    if (dirty_.contains(Kind::keep)) {
        mark(Kind::forget);
        return done(true);
    }
    const QString hash = forgetting_.front();
    QPointer<VistrelLink> self(this);
    client->send("DELETE", QStringLiteral("/media/") + hash, [self, client, hash, done](ScreensOutcome<QByteArray> r) {
        if (!self) return;
        if (r.ok())
            qCInfo(lcVistrel).noquote() << "Vistrel let go of" << hash.left(12) + QStringLiteral(", an old version nothing names any more");
        else if (r.failure().status != 404 && r.failure().status != 409)
            return done(self->requestFailed(r.failure(), Kind::forget, client));
        self->forgetting_.removeAll(hash);
        self->sendForget(client, done);
    });
}

}  // namespace lumora
