#pragma once

#include <QString>

namespace rv {

// The data files the program ships (the broadcast schedule, the map lines)
// live in a folder whose place relative to the program's own folder the build
// sets from its install layout, so the build tree, an install under any
// prefix and a moved install find them alike.

// `fileName` in the data folder of the program in `programFolder`.
QString shippedDataFile(const QString &programFolder, const QString &fileName);
// `fileName` in the data folder of the running program.
QString shippedDataFile(const QString &fileName);

} // namespace rv
