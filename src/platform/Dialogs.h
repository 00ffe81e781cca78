#pragma once

#include <QString>
#include <initializer_list>

#include "platform/Types.h"

namespace platform {

// A modal box centred on the screen: the text, the icon of the type, one "OK" button; captioned
// "Error" or "Information" by type.
// Returns when the user presses OK or closes the box. Goes through the application's dialog hook
// when one is set. The help context is not used.
void MessageDlg(const QString& text, TMsgDlgType type, std::initializer_list<TMsgDlgBtn> buttons,
                int helpContext);

// MessageDlg with a part under the text that scrolls, open from the start, holding `details`
// (none when empty): for what may be longer than a screen.
void DetailedMessageDlg(const QString& text, const QString& details, TMsgDlgType type);

// The modal box behind MessageDlg and the error box (or the dialog hook when set, which gets
// the text and the details as one). While the application terminates, the text goes to standard
// error instead: nobody is there to answer.
void ShowMessageBox(const QString& title, const QString& text, TMsgDlgType type,
                    const QString& details = {});

// Closes every box that ShowMessageBox has open, as OK would.
void CloseMessageBoxes();

// Whether a modal box is open: one of ShowMessageBox's (also one the dialog hook stands in for)
// or any other modal dialog. Work that runs on a timer waits while one is.
bool ModalBoxOpen();

}  // namespace platform
