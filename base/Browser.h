#pragma once

#include <QUrl>

#include <functional>

namespace rv {

// Opens a web address in the user's default browser. Whether a browser could
// open it is not reported. Every part of the program opens addresses through
// this one seam, so that tests can put an opener of their own in its place.
void openInBrowser(const QUrl &address);

using UrlOpener = std::function<void(const QUrl &)>;
// Installs a replacement opener (an empty one restores the browser); returns
// the one it replaces.
UrlOpener setUrlOpener(UrlOpener opener);

} // namespace rv
