#pragma once

#include "base/ProcessRunner.h"
#include "base/settings/KiwiSettings.h"

#include <QString>

namespace rv {

// The KiwiSDR script's command for one frequency: the user's command prefix
// (script path with interpreter and options; line breaks in it count as
// blanks), then "-f" and the frequency in
// kHz, then "--echo" when echo is chosen. The prefix is the user's own shell
// text; the frequency and the options reach it as separate arguments and are
// never read as shell code.
struct KiwiCommand {
    // The command line as the window shows it: prefix, " -f ", kHz and " --echo".
    QString shownLine;
    CommandLine command;
    // Only a shown line of more than 20 characters with a prefix is run, so
    // that an empty or cut-off prefix starts nothing; neither does a
    // frequency that is not a number.
    bool runnable = false;
    // Why a command that is not runnable was not run, and where the script
    // is set, for the window to show in place of the script's output.
    QString notRun;
};

KiwiCommand kiwiCommand(const KiwiSettings &settings, double kHz);

// kHz as plain decimal text to the Hz, without trailing zeros: 8680.1 gives
// "8680.1", 8680 gives "8680", 4226.1 - 1.9 gives "4224.2".
QString kiwiFrequencyText(double kHz);

} // namespace rv
