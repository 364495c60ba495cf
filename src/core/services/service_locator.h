#pragma once

#include <qcorotask.h>

namespace velmora {

// Boots the shared services in their fixed order, each step finished before
// the next. No screen may exist before this has completed.
QCoro::Task<> setupServiceLocator();

} // namespace velmora
