#pragma once

#include <QStringList>

#include "app/CommandLine.h"

namespace lumora::CLI {

struct ToolEnvironment;

// Runs what the command line asked for and gives the process exit status.
int runInvocation(const Invocation& invocation, const ToolEnvironment& env);

// `arguments` without the program path.
int runCommandLine(const QStringList& arguments);

}  // namespace lumora::CLI
