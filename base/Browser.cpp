#include "base/Browser.h"

#include <QDesktopServices>

#include <utility>

namespace rv {

namespace {
UrlOpener &installedOpener()
{
    static UrlOpener opener;
    return opener;
}
} // namespace

void openInBrowser(const QUrl &address)
{
    if (const UrlOpener &opener = installedOpener())
        opener(address);
    else
        QDesktopServices::openUrl(address);
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    return std::exchange(installedOpener(), std::move(opener));
}

} // namespace rv
