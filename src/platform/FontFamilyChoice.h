#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// The first of `wanted` that `installed` says is there; the last of `wanted` when none is, left
// to the system to match as it matches a name it lacks. `wanted` is not empty.
QString ChooseFontFamily(const QStringList& wanted,
                         const std::function<bool(const QString&)>& installed);

}  // namespace platform
