/*
 * Gives ChooseFontFamily its candidates on Windows; Tahoma, the last, is also its fallback.
 */
#include "platform/DefinitionFontFamilies.h"

namespace platform {

QStringList DefinitionFontFamilies() {
    return {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
            QStringLiteral("Tahoma")};
}

}  // namespace platform
