#include "platform/Controls.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <utility>

#include "core/Exception.h"
#include "platform/Application.h"
#include "platform/TrackBarAccessible.h"

namespace platform {

// ---- TLabel --------------------------------------------------------------------------------

TLabel::TLabel(QWidget* parent, QRect rect, const QString& caption) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(caption);
    setGeometry(rect);
    SetCentered(false);
}

void TLabel::SetCentered(bool centered) {
    setAlignment((centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
}

// ---- TButton -------------------------------------------------------------------------------

TButton::TButton(QWidget* parent, QRect rect, const QString& caption)
    : QPushButton(caption, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setDefault(false);
    setGeometry(rect);
    connect(this, &QPushButton::clicked, this, [this] {
        Application().Dispatch([this] {
            if (OnClick) OnClick(this);
        });
    });
}

void TButton::keyPressEvent(QKeyEvent* event) {
    // As in the VCL, Enter presses the focused button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// ---- TEdit ---------------------------------------------------------------------------------

TEdit::TEdit(QWidget* parent, QRect rect, const QString& text) : QLineEdit(text, parent) {
    setMaxLength(std::numeric_limits<int>::max());
    setAcceptDrops(false);  // text arrives only by typing, paste and code
    setGeometry(rect);
}

QString TEdit::Text() const {
    if (!accepting_) return text();
    // The run replaces the selection (or goes in at the cursor), as it will once accepted.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    return text().replace(start, selectionLength(), *accepting_);
}

std::optional<char> TEdit::KeyChar(const QKeyEvent* event) {
    switch (event->key()) {
        // Delete and Insert type nothing, whatever text the platform puts in the event (X11 gives
        // Delete the DEL character): Shift+Insert, Ctrl+Insert and Shift+Delete paste, copy and
        // cut as the platform's edit box does, and Delete deletes.
        case Qt::Key_Insert:
        case Qt::Key_Delete:
            return std::nullopt;
        case Qt::Key_Backspace:
            return (event->modifiers() & Qt::ControlModifier) ? char(127) : char(8);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return char(13);
        case Qt::Key_Escape:
            return char(27);
        default:
            break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier)) &&
        event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return char(event->key() - Qt::Key_A + 1);
    const QString text = event->text();
    if (text.isEmpty()) return std::nullopt;
    const char16_t code = text.front().unicode();
    return code < 256 ? char(code) : '?';
}

char TEdit::Filter(char key) {
    char result = key;
    if (!Application().TryDispatch([&] {
            if (OnKeyPress) OnKeyPress(this, result);
        }))
        return '\0';
    return result;
}

void TEdit::Step(int steps) {
    Application().Dispatch([this, steps] { OnStep(this, steps); });
}

void TEdit::wheelEvent(QWheelEvent* event) {
    if (!OnStep) {
        QLineEdit::wheelEvent(event);
        return;
    }
    event->accept();
    constexpr int kNotch = 120;  // one notch, in eighths of a degree
    wheelTurn_ += event->angleDelta().y();
    // The whole notches of the turn make one step, however many they are.
    const int notches = wheelTurn_ / kNotch;
    wheelTurn_ -= notches * kNotch;
    if (notches != 0) Step(notches);
}

int TEdit::StepsOf(const QKeyEvent* event) const {
    if (!OnStep || (event->modifiers() & ~Qt::KeypadModifier)) return 0;
    switch (event->key()) {
        case Qt::Key_Up:
            return 1;
        case Qt::Key_Down:
            return -1;
        case Qt::Key_PageUp:
            return 10;
        case Qt::Key_PageDown:
            return -10;
        default:
            return 0;
    }
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    if (const int steps = StepsOf(event); steps != 0) {
        event->accept();
        Step(steps);
        return;
    }
    const std::optional<char> typed = OnKeyPress ? KeyChar(event) : std::nullopt;
    if (!typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const char key = Filter(*typed);
    if (key == *typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // Replaced by another character: that one is typed instead.
    if (key == '\b')
        backspace();
    else if (static_cast<unsigned char>(key) >= 32)
        insert(QString(QChar(static_cast<unsigned char>(key))));
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (OnExit) OnExit(this);
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!OnKeyPress || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Composed characters pass through the filter one by one as well, each seeing the text as
    // the ones before it leave it.
    QString accepted;
    const QString* const outer = std::exchange(accepting_, &accepted);
    for (const QChar c : event->commitString()) {
        const char typed = c.unicode() < 256 ? char(c.unicode()) : '?';
        const char key = Filter(typed);
        if (key == typed)
            accepted += c;
        else if (static_cast<unsigned char>(key) >= 32)
            accepted += QChar(static_cast<unsigned char>(key));
    }
    accepting_ = outer;
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(accepted, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}

// ---- TRadioGroup ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent, QRect rect, const QString& caption,
                         const QStringList& items, int itemIndex)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // A screen reader reads each item with its group: "On" alone does not say which switch.
        button->setAccessibleDescription(caption);
        group_->addButton(button, i);
        buttons_.push_back(button);
    }
    index_ = std::clamp(itemIndex, -1, Count() - 1);
    ShowChoice();
    setGeometry(rect);
    Arrange();
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { UserClicked(id); });
}

void TRadioGroup::SetItemIndex(int index) {
    index = std::clamp(index, -1, Count() - 1);
    if (index == index_) return;
    index_ = index;
    ShowChoice();
    // No choice is no click: there is no item whose handler could act on it.
    if (index_ >= 0 && OnClick) OnClick(this);
}

void TRadioGroup::ShowItemIndex(int index) {
    index_ = std::clamp(index, -1, Count() - 1);
    ShowChoice();
}

void TRadioGroup::UserClicked(int index) {
    if (index == index_) return;
    index_ = index;
    ShowChoice();
    Application().Dispatch([this] {
        if (OnClick) OnClick(this);
    });
}

void TRadioGroup::ShowChoice() {
    if (index_ >= 0) {
        buttons_[static_cast<size_t>(index_)]->setChecked(true);
    } else {
        // No choice: an exclusive group cannot uncheck its last button.
        group_->setExclusive(false);
        for (QRadioButton* button : buttons_) button->setChecked(false);
        group_->setExclusive(true);
    }
    // Tab enters the group at the chosen item (the first when none is chosen); the arrow keys
    // move between the items.
    const int tabStop = std::max(index_, 0);
    for (int i = 0; i < Count(); ++i)
        buttons_[static_cast<size_t>(i)]->setFocusPolicy(i == tabStop ? Qt::StrongFocus
                                                                      : Qt::ClickFocus);
}

void TRadioGroup::Arrange() {
    // As the VCL lays out a one-column radio group: the items share the height inside the frame,
    // below the caption, evenly; what does not divide is split above and below.
    const int count = Count();
    if (count == 0) return;
    const QRect inside = contentsRect();
    const int rowHeight = inside.height() / count;
    const int top = inside.top() + (inside.height() % count) / 2;
    const int left = inside.left() + 4;
    const int rowWidth = std::max(0, inside.right() - left);
    for (int i = 0; i < count; ++i)
        buttons_[static_cast<size_t>(i)]->setGeometry(left, top + i * rowHeight, rowWidth,
                                                      rowHeight);
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    Arrange();
}

void TRadioGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Arrange();
}

// ---- TTrackBar -----------------------------------------------------------------------------

namespace {

// Whatever the application's style: a left click beside the thumb pages, it does not jump.
class TrackBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Slider_AbsoluteSetButtons) return Qt::MiddleButton;
        if (hint == SH_Slider_PageSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* SharedTrackBarStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new TrackBarStyle;
        style->setParent(QCoreApplication::instance());  // lives as long as the application
    }
    return style;
}

}  // namespace

TTrackBar::TTrackBar(QWidget* parent, QRect rect, int min, int max, int position)
    : QSlider(Qt::Horizontal, parent) {
    InstallTrackBarAccessible();
    setRange(min, max);
    setValue(position);
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setStyle(SharedTrackBarStyle());
    setGeometry(rect);
    // actionTriggered comes for every key, page step, drag move and wheel step, changed or not;
    // the thumb is already at its new place then (Position reads it).
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) { Changed(); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { Changed(); });
}

void TTrackBar::Changed() {
    Application().Dispatch([this] {
        if (OnChange) OnChange(this);
    });
}

QAbstractSlider::SliderAction TTrackBar::ActionOf(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            return SliderSingleStepSub;
        case Qt::Key_Right:
        case Qt::Key_Down:
            return SliderSingleStepAdd;
        case Qt::Key_PageUp:
            return SliderPageStepSub;
        case Qt::Key_PageDown:
            return SliderPageStepAdd;
        case Qt::Key_Home:
            return SliderToMinimum;
        case Qt::Key_End:
            return SliderToMaximum;
        default:
            return SliderNoAction;
    }
}

bool TTrackBar::Steps(const QKeyEvent* event) {
    switch (ActionOf(event)) {
        case SliderSingleStepSub:
        case SliderSingleStepAdd:
        case SliderPageStepSub:
        case SliderPageStepAdd:
            return true;
        default:
            return false;
    }
}

void TTrackBar::keyPressEvent(QKeyEvent* event) {
    const SliderAction action = ActionOf(event);
    if (action == SliderNoAction) {
        QSlider::keyPressEvent(event);
        return;
    }
    triggerAction(action);
    event->accept();
}

// ---- TListBox ------------------------------------------------------------------------------

namespace {

class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), TListBox::kRowHeight};
    }
};

class ListView : public QListWidget {
public:
    explicit ListView(QWidget* parent) : QListWidget(parent) {
        setItemDelegate(new RowDelegate(this));
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A 2-pixel sunken edge: a 17-pixel box shows exactly one 13-pixel row.
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    }

protected:
    // A click (Ctrl held or not) always selects; the selection is never toggled off by the user.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        const QItemSelectionModel::SelectionFlags flags =
            QListWidget::selectionCommand(index, event);
        if (flags & QItemSelectionModel::Deselect) return QItemSelectionModel::ClearAndSelect;
        return flags;
    }
};

void SelectRow(QListWidget* view, int row) {
    view->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    view->scrollToItem(view->item(row));
}

}  // namespace

TListBox::TListBox(QWidget* parent, QRect rect, const QStringList& items)
    : QWidget(parent), items_(items) {
    setGeometry(rect);
}

QListWidget* TListBox::View() {
    if (view_) return view_;
    auto* view = new ListView(this);
    // Assistive technology meets the view: it takes the box's name, and the box, a bare frame
    // around it, keeps none, so that the name is read once.
    view->setAccessibleName(accessibleName());
    view->setAccessibleDescription(accessibleDescription());
    setAccessibleName({});
    setAccessibleDescription({});
    view->addItems(items_);
    view->setGeometry(rect());
    if (cursor_ >= 0) {
        SelectRow(view, cursor_);
        if (!selected_) view->clearSelection();
    }
    // The view joins the focus chain at its end and is moved to follow the box, which stands
    // where it was created in tab order. Qt moves only widgets that take focus, so the box takes
    // it for the move; after it the box takes none and hands what it is given to the view.
    setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(this, view);
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(view);
    view_ = view;
    if (isVisible()) view_->show();
    return view_;
}

void TListBox::showEvent(QShowEvent* event) {
    // Shown with its window, before the window is on the screen.
    View();
    QWidget::showEvent(event);
}

void TListBox::resizeEvent(QResizeEvent* event) {
    if (view_) view_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

int TListBox::ItemIndex() const {
    if (!view_) return selected_ ? cursor_ : -1;
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void TListBox::SetItemIndex(int index) {
    if (index >= 0 && index < Count()) {
        cursor_ = index;
        selected_ = true;
        if (view_) SelectRow(view_, index);
    } else if (index == -1) {
        selected_ = false;
        if (view_) view_->clearSelection();
    }
}

QString TListBox::Items(int index) const {
    if (index < 0 || index >= Count())
        throw core::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items_[index];
}

}  // namespace platform
