/*
 * Builds the path from the program folder, the data path the build defines relative to it, and the
 * file name; cleanPath then resolves any "." and ".." steps and doubled slashes.
 */
#include "base/ShippedData.h"

#include <QCoreApplication>
#include <QDir>

namespace rv {

QString shippedDataFile(const QString &programFolder, const QString &fileName)
{
    return QDir::cleanPath(programFolder + QStringLiteral("/" RIVADUR_DATA_FROM_PROGRAM "/") + fileName);
}

QString shippedDataFile(const QString &fileName)
{
    return shippedDataFile(QCoreApplication::applicationDirPath(), fileName);
}

} // namespace rv
