#pragma once

#include <cstdint>

class QComboBox;

namespace rv {

// Replaces every streaming row of the audio input popup (rows keep their
// role in their data) by one row "Streaming <i>" for each of the radio program's
// `count` virtual receivers. The chosen row stays chosen, without a change
// event, when a row of the same text is still there; when the chosen row
// has gone, the first row is chosen with its change event, so the input
// follows what the popup shows. A popup that shows `count` receivers already
// is left as it is.
void replaceStreamingRows(QComboBox &inputs, int64_t count);

} // namespace rv
