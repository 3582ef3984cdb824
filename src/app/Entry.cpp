#include "app/Entry.h"

#include "app/AppFolders.h"
#include "app/DiscoverMode.h"
#include "app/ElationMode.h"
#include "app/ImportMode.h"
#include "app/RdmCommandMode.h"
#include "app/SnapshotRun.h"
#include "app/SniffMode.h"
#include "app/ToolEnvironment.h"
#include "app/UsageText.h"

namespace lumora::CLI {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce it for aggregates yet

}  // namespace

int runInvocation(const Invocation& invocation, const ToolEnvironment& env) {
    return std::visit(
        Overloaded{
            [&](const ShowUsage&) {
                // The usage text ends in a line feed of its own; print adds one per line.
                QString text = usageText(showFilePath());
                text.chop(1);
                env.print(text);
                return 0;
            },
            [&](const StartApplication&) {
                env.print(QStringLiteral("the windowed console is not available yet; lumora --help lists the tools"));
                return 1;
            },
            // A run that happened ends with 0 whatever it found; one that could not run at all
            // (its port held, its words refused) must not read as success to a script.
            [&](const Sniff& s) { return runSniff(s.seconds, env) ? 0 : 1; },
            [&](const Discover& d) { return runDiscover(d.seconds, env) ? 0 : 1; },
            [&](const RdmCommand& r) { return runRDMCommand(r.node, r.set, r.uid, r.pid, r.data, env) ? 0 : 1; },
            [&](const Import& i) { return runImport(i.file, i.mode, env.print) ? 0 : 1; },
            [&](const ElationSearch& e) { return runElation(e.query, env.print, elationSiteFromSettings()) ? 0 : 1; },
            [&](const Snapshot& s) { return runSnapshotMode(s.folder, s.only, [&env](const QString& line) { env.print(line); }); },
            [&](const MissingOperand& m) {
                env.print(m.message);
                return 1;
            },
        },
        invocation);
}

int runCommandLine(const QStringList& arguments) {
    return runInvocation(parseCommandLine(arguments), systemToolEnvironment());
}

}  // namespace lumora::CLI
