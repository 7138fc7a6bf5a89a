/*
 * Keeps one process-wide factory for camera sources; while it is empty, no camera is available and
 * make() returns null.
 */
#include "photos/FrameSource.h"

namespace korvel {

namespace {

FrameSource::Factory& factory()
{
    static FrameSource::Factory f;
    return f;
}

} // namespace

void FrameSource::setFactory(Factory f)
{
    factory() = std::move(f);
}

bool FrameSource::available()
{
    return bool(factory());
}

std::unique_ptr<FrameSource> FrameSource::make()
{
    return factory() ? factory()() : nullptr;
}

} // namespace korvel
