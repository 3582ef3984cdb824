/*
 * Parses arbitrary bytes as an HTTP request, checks the parsed form, then sends it through a real
 * ControlRouter and checks the reply. Stub classes stand behind the router and assert on the
 * values it passes them. The router, target and clock are static, so what they remember carries
 * over from one input to the next within a process.
 */
#include <memory>

#include <QJsonDocument>
#include <QJsonObject>

#include "Check.h"
#include "control/ControlResponse.h"
#include "control/ControlRouter.h"
#include "control/HTTPRequest.h"
#include "control/LumoraControlTarget.h"
#include "control/PairingAuthority.h"
#include "dmx/UptimeClock.h"
#include "support/ManualClock.h"

using namespace lumora;

namespace {

// Answers every route with something, so that each of the router's readers sees the request.
class AnyTarget : public LumoraControlTarget {
public:
    void noteHeard() override {}
    std::optional<QJsonObject> statusSnapshot() override { return QJsonObject{{"app", "Lumora"}}; }
    std::optional<SceneTaken> takeScene(const SceneCue&) override { return SceneTaken{}; }
    std::optional<SceneListReceipt> receiveScenes(const QJsonObject& body) override {
        return SceneListReceipt{body.contains("names"), 1, 1};
    }
    std::optional<QJsonObject> stateReport() override { return QJsonObject{}; }
    std::optional<QJsonObject> shortcutList() override { return std::nullopt; }
    std::optional<ScreenLayout> screensLayout() override {
        ScreenLayout layout;
        layout.outputs.push_back(ScreenOutput{.id = "main"});
        return layout;
    }
    std::optional<QByteArray> previewJPEG(const QString&) override { return std::nullopt; }
    // Echoing the query puts its decoded text into the reply, so the JSON checks below cover it
    // too.
    std::optional<ActionOutcome> searchMedia(const std::map<QString, QString>& query) override {
        QJsonObject o;
        for (const auto& [k, v] : query) o.insert(k, v);
        return ActionOutcome{o, std::nullopt};
    }
    ActionOutcome runLookAction(LookAction, const QJsonObject& body) override { return ActionOutcome{body, std::nullopt}; }
    // The router must refuse tempos outside 30 to 300 before this call; NaN fails the comparison
    // as well.
    void setBPM(double bpm) override { FUZZ_CHECK(bpm >= 30 && bpm <= 300); }
    void tap() override {}
    void setBlackout(bool) override {}
};

class AnyPairing : public PairingAuthority {
public:
    void requestCode(const QString& name) override { FUZZ_CHECK(!name.isEmpty()); }
    // Pairing is refused whatever the code, so this stub never hands out a token.
    std::variant<QString, PairingRefusal> pair(const QString&, const QString&, const QString&) override {
        return PairingRefusal::wrongCode;
    }
    // One leading letter decides, so inputs can easily reach both the authorized and the refused
    // paths. A missing token counts as refused.
    bool isAuthorized(const std::optional<QString>& token) override { return token && token->startsWith('a'); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto request = HTTPRequest::parse(bytes);
    if (!request) return 0;
    FUZZ_CHECK(HTTPRequest::hasEndOfHead(bytes));
    FUZZ_CHECK(request->method == request->method.toUpper());
    // The body must be the tail of the input, which an empty body also satisfies.
    FUZZ_CHECK(bytes.endsWith(request->body));
    for (const auto& [name, value] : request->headers) {
        FUZZ_CHECK(name == name.trimmed().toLower());
        FUZZ_CHECK(value == value.trimmed());
    }

    static ManualClock clock;
    static auto target = std::make_shared<AnyTarget>();
    static ControlRouter router(target, std::make_shared<AnyPairing>(), HostCheck({"console.local"}), clock);
    // Each accepted request comes a second after the last, so time-dependent state in the router
    // moves on without real waiting.
    clock.advance(1);
    // The flag follows the parity of the input's length, so one byte more or less switches it.
    const ControlResponse reply = router.route(*request, size % 2 == 0, "10.0.0.1");
    FUZZ_CHECK(reply.status >= 200 && reply.status <= 503);
    if (reply.contentType == QLatin1String("application/json")) {
        const QJsonDocument document = QJsonDocument::fromJson(reply.body);
        FUZZ_CHECK(document.isObject());
        // A JSON reply with a status other than 200 must carry its error as a string.
        FUZZ_CHECK(reply.status == 200 || document.object().value("error").isString());
    }
    const QByteArray wire = reply.wireBytes();
    FUZZ_CHECK(wire.endsWith(reply.body));
    return 0;
}
