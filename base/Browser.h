#pragma once

#include <QUrl>

#include <functional>

class QWidget;

namespace rv {

// Opens a web address in the user's default browser; when no browser could
// be started for it, a message over `parent` says so and names the address.
// Answers whether it was opened. Every part of the program opens addresses
// through this one seam, so that tests can put an opener of their own in its
// place.
bool openInBrowser(const QUrl &address, QWidget *parent = nullptr);

// Opens an address; answers whether it could.
using UrlOpener = std::function<bool(const QUrl &)>;
// Installs a replacement opener (an empty one restores the browser); returns
// the one it replaces.
UrlOpener setUrlOpener(UrlOpener opener);

} // namespace rv
