#pragma once

#include <functional>

class QObject;

namespace platform {

// Every event handler takes the component that raised the event.
using TNotifyEvent = std::function<void(QObject* Sender)>;

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbOK };

}  // namespace platform
