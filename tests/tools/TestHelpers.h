#pragma once

// Small helpers for the toolkit-free tests.

#include <QTest>
#include <string>
#include <string_view>

#include "core/Exception.h"

// Lets QCOMPARE print std::string and std::string_view values, control characters escaped
// (a CR LF shows as \r\n).
namespace QTest {
template <>
inline char* toString(const std::string& text) {
    return toPrettyCString(text.data(), static_cast<qsizetype>(text.size()));
}
template <>
inline char* toString(const std::string_view& text) {
    return toPrettyCString(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace QTest

namespace testing {

// The message of the core::Exception that `action` raises, or "" when it raises none.
template <typename Action>
std::string ErrorOf(Action&& action) {
    try {
        action();
    } catch (const core::Exception& error) {
        return error.Message();
    }
    return {};
}

}  // namespace testing
