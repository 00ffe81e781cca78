#pragma once

#include <functional>

class QObject;

namespace platform {

// Every event handler takes the component that raised the event.
using TNotifyEvent = std::function<void(QObject* Sender)>;

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree };
enum class TMsgDlgType { mtError, mtInformation };
enum class TMsgDlgBtn { mbOK };

}  // namespace platform
