#include "base/Browser.h"

#include "base/Log.h"

#include <QDesktopServices>

namespace rv {

namespace {

UrlOpener &installedOpener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

void ShowURL(const QUrl &url)
{
    if (const UrlOpener &opener = installedOpener()) {
        opener(url);
        return;
    }
    if (!QDesktopServices::openUrl(url))
        qCWarning(lcApp).noquote() << QStringLiteral("No browser opened %1").arg(url.toDisplayString());
}

void SetUrlOpener(UrlOpener opener)
{
    installedOpener() = std::move(opener);
}

} // namespace rv
