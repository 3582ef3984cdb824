#include "app/RdmCommandMode.h"

#include <memory>

#include <QStringList>

#include "app/HexArguments.h"
#include "app/RdmReplySlot.h"
#include "app/ToolEnvironment.h"
#include "dmx/ArtNet.h"

namespace lumora::CLI {

namespace {

constexpr uint8_t requestTransaction = 0x2A;
constexpr double rdmReplyWait = 2;

QString responseTypeName(const RDMPacket& reply) {
    if (const auto type = reply.responseType()) {
        switch (*type) {
            case RDM::ResponseType::ack: return QStringLiteral("ack");
            case RDM::ResponseType::ackTimer: return QStringLiteral("ackTimer");
            case RDM::ResponseType::nackReason: return QStringLiteral("nackReason");
            case RDM::ResponseType::ackOverflow: return QStringLiteral("ackOverflow");
        }
    }
    return "0x" + QString::number(reply.portOrResponse, 16);
}

}  // namespace

QString rdmReplyLine(const RDMPacket& reply) {
    QString line = responseTypeName(reply);
    if (reply.responseType() == RDM::ResponseType::nackReason && reply.data.size() >= 2)
        line += " — " + RDM::nackReasonText(uint16_t(reply.data[0] << 8 | reply.data[1]));
    QStringList bytes;
    for (uint8_t b : reply.data) bytes << QString("%1").arg(b, 2, 16, QChar('0')).toUpper();
    return line + "  data: " + bytes.join(' ');
}

void runRDMCommand(const QString& node, bool set, const QString& uid, const QString& pid, const QString& data,
                   const ToolEnvironment& env) {
    const auto arguments = readRdmArguments(uid, pid, data);
    if (!arguments) {
        env.print(QString::fromUtf8(rdmUsageLine));
        return;
    }

    RdmReplySlot reply;  // declared before the socket, so that it outlives its reading thread
    std::unique_ptr<ToolSocket> socket;
    try {
        socket = env.openSocket(ArtNet::kPort, true);
    } catch (const ToolSocketError&) {
        env.print(QString("can't open UDP %1").arg(ArtNet::kPort));
        return;
    }
    socket->startReceiving([&reply](ByteView datagram, const QString& host) { reply.offer(datagram, host); });

    RDMPacket request;
    request.destination = {arguments->manufacturer, arguments->device};
    request.source = env.controllerUID();
    request.transaction = requestTransaction;
    request.portOrResponse = 1;
    request.commandClass = uint8_t(set ? RDM::CommandClass::set : RDM::CommandClass::get);
    request.pid = arguments->pid;
    request.data = arguments->data;
    reply.expect(request.transaction, request.destination, node);
    socket->send(ArtNet::makeArtRdm(request.encoded(), 0), node, ArtNet::kPort);

    const auto answer = waitForReply(reply, env, env.now(), rdmReplyWait);
    env.print(answer ? rdmReplyLine(*answer) : QStringLiteral("no reply"));
    socket->close();
}

}  // namespace lumora::CLI
