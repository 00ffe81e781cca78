#pragma once

// Small helpers shared by the suites.

#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <string>
#include <string_view>
#include <utility>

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

// The same message as a QString, for comparing with the texts the windows show.
template <typename Action>
QString MessageOf(Action&& action) {
    return QString::fromStdString(ErrorOf(std::forward<Action>(action)));
}

// Reports travel through the event loop; give queued passes a few rounds to run.
inline void DeliverPending() {
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
}

}  // namespace testing
