/*
 * Maps popup rows and box states to integer settings: row 0 gives 288 or 60, any other row 576 or
 * 120; flags are 0 or 1.
 */
#include "receive/FaxAdjustments.h"

namespace rv {

int64_t FaxAdjustments::iocForRow(int row)
{
    return row == 0 ? 288 : 576;
}

int64_t FaxAdjustments::lpmForRow(int row)
{
    return row == 0 ? 60 : 120;
}

int64_t FaxAdjustments::flagForBox(bool ticked)
{
    return ticked ? 1 : 0;
}

int64_t FaxAdjustments::toggledFlag(int64_t flag)
{
    return 1 - flag;
}

bool FaxAdjustments::ticksBox(int64_t flag)
{
    return flag == 1;
}

} // namespace rv
