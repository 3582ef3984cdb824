/*
 * Runs one RDM request from the command line: it checks the words, opens the Art-Net port, sends
 * the packet wrapped as ArtRdm and prints the outcome. Datagrams come in through a callback that
 * offers them to the reply slot, which the main flow then polls. The slot is told what to expect
 * before the packet goes out, or a quick answer would be dropped.
 */
#include "app/RdmCommandMode.h"

#include <memory>

#include <QStringList>

#include "app/HexArguments.h"
#include "app/RdmReplySlot.h"
#include "app/TerminalText.h"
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
    // A response type outside the four above prints as its raw byte in hex.
    return "0x" + QString::number(reply.portOrResponse, 16);
}

}  // namespace

QString rdmReplyLine(const RDMPacket& reply, bool set) {
    QString line = (set ? QStringLiteral("SET ") : QStringLiteral("GET ")) + responseTypeName(reply);
    // The reason is two bytes, high byte first, so 00 05 reads as 5. With fewer bytes the line
    // goes without a reason instead of reading past the end.
    if (reply.responseType() == RDM::ResponseType::nackReason && reply.data.size() >= 2)
        line += " — " + RDM::nackReasonText(uint16_t(reply.data[0] << 8 | reply.data[1]));
    QStringList bytes;
    // Two digits each, so 10 prints as 0A.
    for (uint8_t b : reply.data) bytes << QString("%1").arg(b, 2, 16, QChar('0')).toUpper();
    return line + "  data: " + bytes.join(' ');
}

bool runRDMCommand(const QString& node, bool set, const QString& uid, const QString& pid, const QString& data,
                   const ToolEnvironment& env) {
    if (!isDottedQuad(node)) {
        // Refused here: sent on, it would only end in "no reply" two seconds later.
        env.print(QString("not an IPv4 address: %1").arg(terminalSafe(node)));
        env.print(QString::fromUtf8(rdmUsageLine));
        return false;
    }
    const auto arguments = readRdmArguments(uid, pid, data);
    if (!arguments) {
        env.print(QString::fromUtf8(rdmUsageLine));
        return false;
    }

    RdmReplySlot reply;  // declared before the socket, so that it outlives its reading thread
    std::unique_ptr<ToolSocket> socket;
    try {
        // Exclusive: the node answers to this port, and a program sharing it could take the answer.
        socket = env.openSocket(ArtNet::kPort, true, PortSharing::exclusive);
    } catch (const ToolSocketError& e) {
        env.print(QString("can't open UDP %1: ").arg(ArtNet::kPort) + e.description());
        return false;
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

    // The clock is read after the send, so opening the socket takes nothing from the two seconds.
    const auto answer = waitForReply(reply, env, env.now(), rdmReplyWait);
    env.print(answer ? rdmReplyLine(*answer, set) : QStringLiteral("no reply"));
    socket->close();
    // Silence from the node counts as success too: the request went out and its outcome was
    // printed.
    return true;
}

}  // namespace lumora::CLI
