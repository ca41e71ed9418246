/*
 * Checks the program's logging categories: each area's name, debug lines off and warnings on by
 * default, and how applyLoggingRules switches them for normal and verbose runs. It also checks
 * that a LogCapture records only lines from the program's own categories.
 */
#include "base/Log.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {
// These are accessor functions, not categories. Their order matches the expected names below, so
// every test walks the same eight.
const QLoggingCategory &(*const kCategories[])() = {rv::lcApp,     rv::lcReceive, rv::lcReception, rv::lcLinks,
                                                    rv::lcLogbook, rv::lcPrefs,   rv::lcSchedule,  rv::lcImaging};
} // namespace

TEST(Log, EachAreaHasItsCategoryWithDebugLinesOffAndWarningsOn)
{
    QStringList names;
    for (auto category : kCategories) {
        names << QString::fromLatin1(category().categoryName());
        EXPECT_FALSE(category().isDebugEnabled()) << category().categoryName();
        EXPECT_TRUE(category().isWarningEnabled()) << category().categoryName();
    }
    EXPECT_EQ(names,
              QStringList({"rivadur.app", "rivadur.receive", "rivadur.reception", "rivadur.links", "rivadur.logbook",
                           "rivadur.prefs", "rivadur.schedule", "rivadur.imaging"}));
}

// A normal run keeps the program's warnings and silences Qt's JPEG reader,
// whose faults the program reports itself; --verbose switches every line on.
TEST(Log, TheRulesOfARunKeepThePrograms)
{
    // Filter rules match categories by name, so this local category shows what Qt's own JPEG
    // category receives.
    const QLoggingCategory qtJpeg("qt.gui.imageio.jpeg");
    for (const bool verbose : {false, true}) {
        rv::applyLoggingRules(verbose);
        for (auto category : kCategories) {
            EXPECT_EQ(category().isDebugEnabled(), verbose) << category().categoryName();
            EXPECT_TRUE(category().isWarningEnabled()) << category().categoryName();
        }
        EXPECT_EQ(qtJpeg.isWarningEnabled(), verbose);
    }
    // An empty rule string restores the default levels, so later tests start with debug off. The
    // two checks confirm this.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(rv::lcLinks().isDebugEnabled());
    EXPECT_TRUE(qtJpeg.isWarningEnabled());
}

// The unqualified qDebug line goes to the default category, which is not one of the program's, so
// it is left out.
TEST(Log, ACaptureSeesTheProgramsLinesOnly)
{
    LogCapture log;
    qCDebug(rv::lcLinks) << "connect" << 0;
    qCWarning(rv::lcPrefs).noquote() << "Preferences file not written";
    qDebug() << "not ours";
    EXPECT_EQ(log.lines, QStringList({"connect 0", "Preferences file not written"}));
}
