/*
 * Asks `installed` in list order, stopping at the first match; back() requires a non-empty list.
 */
#include "platform/FontFamilyChoice.h"

namespace platform {

QString ChooseFontFamily(const QStringList& wanted,
                         const std::function<bool(const QString&)>& installed) {
    for (const QString& family : wanted)
        if (installed(family)) return family;
    return wanted.back();
}

}  // namespace platform
