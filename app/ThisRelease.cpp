/*
 * Fills the version data of this build from the three version macros, with the final stage and
 * texts made from the numbers.
 */
#include "app/ThisRelease.h"

namespace rv {

VersionData thisRelease()
{
    VersionData version;
    version.majorVersion = RIVADUR_VERSION_MAJOR;
    version.minorVersion = RIVADUR_VERSION_MINOR;
    version.bugVersion = RIVADUR_VERSION_PATCH;
    version.nonReleaseVersion = 0;
    version.stageCode = kStageFinal;
    // Joins the numbers with dots, e.g. 2, 5 and 0 give "2.5.0".
    version.shortVersion =
        QStringLiteral("%1.%2.%3").arg(version.majorVersion).arg(version.minorVersion).arg(version.bugVersion);
    version.longVersion = QStringLiteral("Korvane ZO Rivadur Evu ") + version.shortVersion;
    version.bundleIdentifier = QStringLiteral("org.rivadur.rivadur");
    return version;
}

} // namespace rv
