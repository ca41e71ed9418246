#include "RecordingEngine.h"

#include <QFile>

#include <dlfcn.h>
#include <stdexcept>

namespace {
// A missing symbol throws with its name instead of returning null for the caller to call through.
template <typename Function> Function *lookup(void *handle, const char *name)
{
    auto *function = reinterpret_cast<Function *>(dlsym(handle, name));
    if (!function)
        throw std::runtime_error(std::string("recording engine lacks ") + name);
    return function;
}
} // namespace

QString RecordingEngine::libraryPath()
{
    return QStringLiteral(RECORDING_ENGINE_PATH);
}

RecordingEngine::RecordingEngine()
{
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call.
    m_handle = dlopen(QFile::encodeName(libraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw std::runtime_error(dlerror());
    reset();
}

RecordingEngine::~RecordingEngine()
{
    holdDeviceListing(false);
}

void RecordingEngine::holdDeviceListing(bool held)
{
    setValue("holdDeviceListing", held ? 1 : 0);
}

QStringList RecordingEngine::calls() const
{
    const char *text = lookup<const char *()>(m_handle, "RecordingEngine_Calls")();
    // SkipEmptyParts drops empty pieces, so an empty text gives an empty list.
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList RecordingEngine::callsNamed(const QString &name) const
{
    QStringList matching;
    // Requiring the "(" keeps "Start" from matching "StartFaxDecodeBlocks(…)".
    for (const QString &call : calls())
        if (call.startsWith(name + QLatin1Char('(')))
            matching << call;
    return matching;
}

void RecordingEngine::clearCalls()
{
    lookup<void()>(m_handle, "RecordingEngine_ClearCalls")();
}
void RecordingEngine::reset()
{
    lookup<void()>(m_handle, "RecordingEngine_Reset")();
}

void RecordingEngine::setValue(const char *key, double value)
{
    lookup<void(const char *, double)>(m_handle, "RecordingEngine_SetValue")(key, value);
}

void RecordingEngine::setText(const char *key, const char *text)
{
    lookup<void(const char *, const char *)>(m_handle, "RecordingEngine_SetText")(key, text);
}

void RecordingEngine::setDevice(int64_t index, const unsigned char *info1024, const char *name)
{
    lookup<void(int64_t, const void *, const char *)>(m_handle, "RecordingEngine_SetDevice")(index, info1024, name);
}
