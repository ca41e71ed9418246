#pragma once

#include <QString>
#include <QStringList>

namespace rv {

// What the command line asks for. The program takes no arguments of its own
// beyond these options; Qt's own options (-platform, -style, -name, ...)
// are let through to the application object.
struct ProgramOptions {
    enum class Action {
        Run,         // start the program
        ShowHelp,    // print `text` to standard output and exit 0
        ShowVersion, // the same with the version
        Fail,        // print `text` to standard error and exit 2
    };
    static constexpr int kUsageErrorStatus = 2;

    Action action = Action::Run;
    bool verbose = false; // switch every diagnostic category on
    QString text;

    // Reads the arguments (the program's name first). Needs no application object.
    static ProgramOptions parse(const QStringList &arguments, const QString &version);
    static QStringList arguments(int argc, char **argv);
};

} // namespace rv
