#include "base/Browser.h"

#include "base/Dialogs.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <utility>

namespace rv {

namespace {

// Long enough for xdg-open to try every way it knows on a busy machine.
constexpr std::chrono::seconds kBrowserStartWatch{10};

UrlOpener &installedOpener()
{
    static UrlOpener opener;
    return opener;
}

// xdg-open for one address. It has no parent, so that nothing destroys it
// (which would kill xdg-open) while it runs: it deletes itself once xdg-open
// has ended, and one still running when the program ends stays behind.
void startXdgOpen(const QString &xdgOpen, const QUrl &address, std::chrono::milliseconds watchFor,
                  std::function<void()> cannotOpen)
{
    auto *process = new QProcess;
    process->setProgram(xdgOpen);
    process->setArguments({QString::fromLatin1(address.toEncoded())});
    // The browser inherits these: with pipes of ours it could block or end
    // on a write once the program has gone.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setChildProcessModifier([] { ::setsid(); });

    auto *watch = new QTimer(process);
    watch->setSingleShot(true);
    const auto failed = [watch, cannotOpen = std::move(cannotOpen)] {
        if (watch->isActive()) {
            watch->stop();
            cannotOpen();
        }
    };
    QObject::connect(process, &QProcess::finished, process, [process, failed](int exitCode, QProcess::ExitStatus how) {
        if (how != QProcess::NormalExit || exitCode != 0)
            failed();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        failed();
        process->deleteLater();
    });
    watch->start(watchFor);
    process->start();
}

} // namespace

bool openOnDesktop(const QUrl &address, std::chrono::milliseconds watchFor, std::function<void()> cannotOpen)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(address);
    startXdgOpen(xdgOpen, address, watchFor, std::move(cannotOpen));
    return true;
}

bool openInBrowser(const QUrl &address, QWidget *parent)
{
    const QPointer<QWidget> over(parent); // the window may be gone when xdg-open fails
    const auto cannotOpen = [over, address] {
        dialogLayer().message(over.data(),
                              QStringLiteral("No web browser could be started to open %1. Is one installed?")
                                  .arg(address.toDisplayString()));
    };
    const UrlOpener &opener = installedOpener();
    const bool opened = opener ? opener(address) : openOnDesktop(address, kBrowserStartWatch, cannotOpen);
    if (!opened)
        cannotOpen();
    return opened;
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    return std::exchange(installedOpener(), std::move(opener));
}

} // namespace rv
