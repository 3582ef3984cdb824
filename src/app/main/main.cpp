/*
 * Decodes the arguments after the program name from the local encoding, then opens the windowed
 * console if they parse as a start, or else runs them as a command.
 */
#include <variant>

#include <QCoreApplication>
#include <QStringList>

#include "app/Entry.h"
#include "app/WindowedApp.h"

int main(int argc, char** argv) {
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (std::holds_alternative<lumora::CLI::StartApplication>(lumora::CLI::parseCommandLine(arguments)))
        return lumora::runWindowedApp(argc, argv, arguments.contains(QStringLiteral("--demo")));
    return lumora::CLI::runCommandLine(arguments);
}
