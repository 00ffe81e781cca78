#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRect>
#include <QSlider>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Types.h"

class QButtonGroup;
class QRadioButton;

namespace platform {

// Every control takes its font from its parent and is placed at a pixel rectangle of it.

// Plain text, drawn from the top left (or centred in its fixed width).
class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(QWidget* parent, QRect rect, const QString& caption);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    // Shown while the pointer rests on the label.
    void SetHint(const QString& hint) { setToolTip(hint); }
    void SetCentered(bool centered);
};

// A push button; never a default button. A click, Space or Enter on it runs OnClick.
class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(QWidget* parent, QRect rect, const QString& caption);
    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A single-line edit box without length limit.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    TEdit(QWidget* parent, QRect rect, const QString& text);
    // The text; inside OnKeyPress for a character of a composed or merged run of typed text, the
    // text as the characters of the run accepted before it leave it.
    QString Text() const;
    void SetText(const QString& text) { setText(text); }

    // Runs for each typed character before the box gets it; Key replaced by '\0' discards the
    // keystroke, another character is typed instead. Characters that come together (composed by
    // an input method, or typed while the panel was busy) pass through it one by one and go into
    // the box at once. Backspace is 8 (Ctrl+Backspace 127), Enter 13,
    // Escape 27; Ctrl+A to Ctrl+Z arrive as 1 to 26 (so Ctrl+C, Ctrl+V and Ctrl+X as 3, 22 and 24),
    // and a character outside Latin-1 as '?'. Keys that type no character (arrows, Delete, Home…,
    // and Shift+Insert, Ctrl+Insert and Shift+Delete, which paste, copy and cut) do not pass
    // through it; nor does text they place in the box. An exception leaving it is shown and the
    // keystroke is discarded.
    std::function<void(QObject* Sender, char& Key)> OnKeyPress;

    // The character a key event types as OnKeyPress sees it; none for keys that type nothing.
    static std::optional<char> KeyChar(const QKeyEvent* event);

    // Tuning by hand: Steps is the number of whole notches of a turn of the mouse wheel over the
    // box (away from the user is up; one turn is what one wheel event brings, also notches the
    // input gate added up), +1 or -1 for the Up and Down keys, +10 or -10 for Page Up and Page
    // Down. Runs through Dispatch, as a click does; without a handler the keys and the wheel do
    // what they did. These keys type no character, so OnKeyPress never sees them.
    std::function<void(QObject* Sender, int Steps)> OnStep;
    // The Steps a key press gives OnStep; 0 for a key that does not step (or without OnStep).
    int StepsOf(const QKeyEvent* event) const;

    // The keyboard focus left the box for another control (not for another window or a menu,
    // after which it comes back to the box).
    TNotifyEvent OnExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Runs OnKeyPress; returns the character to type, '\0' for none.
    char Filter(char key);
    void Step(int steps);

    int wheelTurn_ = 0;  // eighths of a degree short of a whole notch (fine-grained wheels)
    // While a run of typed text passes the filter: the characters accepted so far.
    const QString* accepting_ = nullptr;
};

// The captions of a table's rows (each with a `caption` of UTF-8 text), in its order: the items of
// a radio group or the texts of a column drawn from the table.
template <class Table>
QStringList Captions(const Table& table) {
    QStringList captions;
    for (const auto& row : table)
        captions << QString::fromUtf8(row.caption.data(),
                                      static_cast<qsizetype>(row.caption.size()));
    return captions;
}

// A framed, captioned group of radio items in one column, evenly spread below the caption.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(QWidget* parent, QRect rect, const QString& caption, const QStringList& items,
                int itemIndex);

    // The chosen item's position, -1 for no choice.
    int ItemIndex() const { return index_; }
    // Clamps into -1..Count()-1; when that differs from the current choice the choice changes and,
    // for an item, OnClick runs at once, as after a user's click. It is called directly, not
    // guarded: an exception leaving OnClick leaves SetItemIndex (the choice has changed all the
    // same). Any negative index gives -1: no choice, and no OnClick. An equal value does nothing.
    void SetItemIndex(int index);
    // Shows a choice made elsewhere (the receiver changed by a remote client): as SetItemIndex,
    // but no OnClick runs, since the command has gone out already.
    void ShowItemIndex(int index);
    int Count() const { return static_cast<int>(buttons_.size()); }
    QRadioButton* Button(int index) const { return buttons_.at(static_cast<size_t>(index)); }

    // A user's click on an item other than the chosen one runs OnClick (through Dispatch).
    TNotifyEvent OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Arrange();
    void ShowChoice();
    void UserClicked(int index);

    std::vector<QRadioButton*> buttons_;
    QButtonGroup* group_;
    int index_ = -1;
};

// A horizontal track bar with a tick below the bar at every position. The arrow keys move it by
// 1 (left and up towards the minimum), the page keys and a click beside the thumb by 2 (page up
// towards the minimum), Home and End to the ends.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    TTrackBar(QWidget* parent, QRect rect, int min, int max, int position);
    // Inside OnChange this is already the new position.
    int Position() const { return sliderPosition(); }
    // Moves the thumb; raises no OnChange.
    void SetPosition(int position) { setValue(position); }
    // The position whose value assistive technology reads as 0 (the window's caption shows the
    // same value); 0 unless set.
    int ValueOrigin() const { return valueOrigin_; }
    void SetValueOrigin(int origin) { valueOrigin_ = origin; }

    // Runs for every scroll notification: a key, a page step, each move of a drag, the release,
    // the wheel, also one that leaves the position as it was (an arrow key at the end).
    TNotifyEvent OnChange;

    // The action a key press takes; SliderNoAction for a key left to QSlider.
    static SliderAction ActionOf(const QKeyEvent* event);
    // Whether a key press moves the thumb by a step (the arrow and page keys).
    static bool Steps(const QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Changed();

    int valueOrigin_ = 0;
};

// A single-selection list with 13-pixel rows and a scroll bar; nothing selected at first. An
// accessible name or description given to the box passes to its view when the view is made.
// The items and the selection live here until the box is first shown; the list view that shows
// them is made then. A window made hidden, as the setup window is at start, so costs no item view
// (a large part of the toolkit to load and build) until it opens.
class TListBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 13;

    TListBox(QWidget* parent, QRect rect, const QStringList& items);
    // The selected position, -1 when nothing is selected.
    int ItemIndex() const;
    // An item's position selects it (and scrolls to it); -1 removes the selection; any other
    // value leaves the selection as it was.
    void SetItemIndex(int index);
    // The item's text; raises core::Exception("List index out of bounds (%d)") for a position
    // holding no item, -1 included.
    QString Items(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // The view showing the items: made by the box's first show, or by this call.
    QListWidget* View();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList items_;
    // Until the view exists: the row the last selection put the cursor on, and whether it is
    // still selected (-1 clears the selection and leaves the cursor where it was).
    int cursor_ = -1;
    bool selected_ = false;
    QListWidget* view_ = nullptr;
};

}  // namespace platform
