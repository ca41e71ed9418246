#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace rv {

// The one-line help texts that the receive window's controls show while the
// pointer is over them, by control name, in the window's control order.
// Controls without an entry show none.
class ReceiveHelpTexts {
public:
    static const std::vector<std::pair<const char *, const char *>> &all();
    // The control's help text, or an empty text when it has none.
    static QString forControl(const char *controlName);
};

} // namespace rv
