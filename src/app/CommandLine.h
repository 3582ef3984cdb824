#pragma once

#include <optional>
#include <variant>

#include <QString>
#include <QStringList>

namespace lumora::CLI {

// What the command line asks for. The entry tests the options in a fixed order; the first that
// applies decides the run, whatever their order on the line.
struct ShowUsage {
    bool operator==(const ShowUsage&) const = default;
};
struct StartApplication {
    bool operator==(const StartApplication&) const = default;
};
struct Sniff {
    double seconds = 10;
    bool operator==(const Sniff&) const = default;
};
struct Discover {
    double seconds = 3;
    bool operator==(const Discover&) const = default;
};
struct RdmCommand {
    QString node;
    bool set = false;
    QString uid;
    QString pid;
    QString data;  // empty when no data word was given
    bool operator==(const RdmCommand&) const = default;
};
struct Import {
    QString file;
    std::optional<QString> mode;
    bool operator==(const Import&) const = default;
};
struct ElationSearch {
    QString query;
    bool operator==(const ElationSearch&) const = default;
};
struct Snapshot {
    std::optional<QString> folder;  // absent: the current working directory
    std::optional<QString> only;
    bool operator==(const Snapshot&) const = default;
};
// A tool option without the operand it cannot do without, or with one it refuses; `message` is
// printed, exit status 1.
struct MissingOperand {
    QString message;
    bool operator==(const MissingOperand&) const = default;
};

using Invocation = std::variant<ShowUsage, StartApplication, Sniff, Discover, RdmCommand, Import, ElationSearch,
                                Snapshot, MissingOperand>;

// `arguments` are the process arguments without the program path.
Invocation parseCommandLine(const QStringList& arguments);

// A decimal number in the C locale using the whole text; nothing for anything else and for
// infinities and NaN, so that a seconds operand always ends in a finite run.
std::optional<double> readSeconds(const QString& text);

}  // namespace lumora::CLI
