/*
 * Turns the build's version-check macro into a flag: any nonzero value means on.
 */
#include "base/settings/GeneralSettings.h"

namespace rv {

bool versionCheckByDefault()
{
    return RIVADUR_VERSION_CHECK_DEFAULT != 0;
}

} // namespace rv
