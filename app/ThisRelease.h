#pragma once

#include <QString>

#include <cstdint>

namespace rv {

// Release stages of stageCode.
enum ReleaseStage : int64_t { kStageDevelopment = 0, kStageAlpha = 1, kStageBeta = 2, kStageFinal = 3 };

// The version of this program, set once at start-up and read by the About box
// and the version check.
struct VersionData {
    int64_t majorVersion = 0;
    int64_t minorVersion = 0;
    int64_t bugVersion = 0;
    int64_t nonReleaseVersion = 0;
    int64_t stageCode = kStageFinal;
    QString longVersion;  // "Korvane ZO Rivadur Evu " followed by shortVersion
    QString shortVersion; // the release text, e.g. "1.0.0"
    QString bundleIdentifier;
};

// The version data of this build.
VersionData thisRelease();

} // namespace rv
