#include "platform/TrackBarAccessible.h"

#include <QAccessibleWidget>
#include <mutex>

#include "platform/Controls.h"

namespace platform {

namespace {

// A track bar as a slider: the value, its range and a value set by assistive technology all
// count from the track bar's value origin. A value set that way moves the thumb as a drag does,
// so the track bar's OnChange runs.
class TrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TrackBarAccessible(TTrackBar* bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) return QString::number(Shown(bar()->Position()));
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return Shown(bar()->Position()); }
    QVariant minimumValue() const override { return Shown(bar()->minimum()); }
    QVariant maximumValue() const override { return Shown(bar()->maximum()); }
    QVariant minimumStepSize() const override { return bar()->singleStep(); }
    void setCurrentValue(const QVariant& value) override {
        bar()->setSliderPosition(value.toInt() + bar()->ValueOrigin());
    }

private:
    TTrackBar* bar() const { return static_cast<TTrackBar*>(widget()); }
    int Shown(int position) const { return position - bar()->ValueOrigin(); }
};

QAccessibleInterface* MakeTrackBarAccessible(const QString&, QObject* object) {
    if (auto* bar = qobject_cast<TTrackBar*>(object)) return new TrackBarAccessible(bar);
    return nullptr;
}

}  // namespace

void InstallTrackBarAccessible() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(MakeTrackBarAccessible); });
}

}  // namespace platform
