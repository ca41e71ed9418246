#include "base/Browser.h"

#include "base/Dialogs.h"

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

bool openInBrowser(const QUrl &address, QWidget *parent)
{
    const UrlOpener &opener = installedOpener();
    const bool opened = opener ? opener(address) : QDesktopServices::openUrl(address);
    if (!opened)
        Dialogs().message(parent,
                          QStringLiteral("No web browser could be started to open %1. Is one installed?")
                              .arg(address.toDisplayString()));
    return opened;
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    return std::exchange(installedOpener(), std::move(opener));
}

} // namespace rv
