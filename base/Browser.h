#pragma once

#include <QUrl>

#include <chrono>
#include <functional>

class QWidget;

namespace rv {

// Opens a web address in the user's default browser; when no browser could
// be started for it, a message over `parent` says so and names the address.
// Answers whether it was opened as far as is known at once: xdg-open tells a
// failure only by its exit status, and the message then comes when it ends.
// Every part of the program opens addresses through this one seam, so that
// tests can put an opener of their own in its place.
bool openInBrowser(const QUrl &address, QWidget *parent = nullptr);

// Opens an address; answers whether it could.
using UrlOpener = std::function<bool(const QUrl &)>;
// Installs a replacement opener (an empty one restores the browser); returns
// the one it replaces.
UrlOpener setUrlOpener(UrlOpener opener);

// How the browser is opened: through xdg-open when it is installed, else as
// Qt opens addresses. Answers false when nothing could be started at once;
// `cannotOpen` runs later when xdg-open ends with a failure within
// `watchFor`. In its plain form xdg-open runs the browser itself and waits
// for it, so one still running after that time has started a browser, and
// how it ends later no longer counts. Nothing ever ends xdg-open: neither the
// end of the watch nor the program's quit (an opener may become the browser),
// and it runs in a session of its own with no channel to the program.
bool openOnDesktop(const QUrl &address, std::chrono::milliseconds watchFor, std::function<void()> cannotOpen);

} // namespace rv
