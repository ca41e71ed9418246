#pragma once

#include <QUrl>

#include <functional>

namespace rv {

// Opens a web address in the user's default browser. Every part of the
// program that shows a web page goes through here, so that tests can record
// the address instead of starting a browser.
void ShowURL(const QUrl &url);

using UrlOpener = std::function<void(const QUrl &url)>;
// Installs a replacement for the browser (an empty one restores it).
void SetUrlOpener(UrlOpener opener);

} // namespace rv
