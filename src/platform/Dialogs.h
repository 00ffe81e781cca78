#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

#include "platform/Types.h"

class QWidget;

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

// A modal question over `parent`, one button for each caption: the index of the one pressed. The
// first is the default and the answer to Escape and the close box; it is also the answer, without
// a box, while the application terminates, and when a termination closes the box.
int QuestionDlg(QWidget* parent, const QString& title, const QString& text,
                const QStringList& buttons);

// Closes every box that ShowMessageBox or QuestionDlg has open, as OK (or the first button) would.
void CloseMessageBoxes();

// Whether a modal box is open: one of ShowMessageBox's (also one the dialog hook stands in for)
// or any other modal dialog. Work that runs on a timer waits while one is.
bool ModalBoxOpen();

}  // namespace platform
