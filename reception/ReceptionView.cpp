/*
 * Folds a later session step's answer into an earlier one, so that the steps of one tick give the
 * window a single view.
 */
#include "reception/ReceptionView.h"

namespace rv {

void ReceptionView::add(const ReceptionView &later)
{
    // An empty title, a missing level or a null clipboard keeps the earlier value; flags stay set
    // once any step sets them.
    if (!later.title.isEmpty())
        title = later.title;
    if (later.inputLevel)
        inputLevel = later.inputLevel;
    spectrumFetched = spectrumFetched || later.spectrumFetched;
    scrollToTop = scrollToTop || later.scrollToTop;
    repaintPicture = repaintPicture || later.repaintPicture;
    phaseCorrected = phaseCorrected || later.phaseCorrected;
    messages += later.messages;
    if (!later.clipboard.isNull())
        clipboard = later.clipboard;
    inputRowsChanged = inputRowsChanged || later.inputRowsChanged;
}

} // namespace rv
