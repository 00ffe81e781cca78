/*
 * Gives ChooseFontFamily its candidates off Windows; the generic last entry also serves as its
 * fallback.
 */
#include "platform/DefinitionFontFamilies.h"

namespace platform {

QStringList DefinitionFontFamilies() {
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica"),
            QStringLiteral("sans-serif")};
}

}  // namespace platform
