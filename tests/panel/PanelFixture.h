#pragma once

// The whole panel on the in-memory serial device: both windows created by the entry sequence's
// own calls, the settings in the real store of the test's own (tools/TestStore.h: a settings file
// under the test's XDG_CONFIG_HOME, or a throwaway registry), the error and message boxes and the
// 100 ms pauses recorded instead of shown and slept.
//
// One fixture per test case: it starts from an empty store, its windows from the receiver's start
// values, and its destructor destroys both windows.

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Sleep.h"
#include "main-window/Quarnel_1.h"
#include "platform/Application.h"
#include "remote/ListenerPluginFile.h"
#include "serial/FakeSerialDevice.h"
#include "settings/StorePaths.h"
#include "settings/StoredValues.h"
#include "setup-window/Quarnel_2.h"
#include "tools/TestStore.h"

namespace panel_testing {

// The receiver as the started panel knows it.
inline model::ReceiverState& State() {
    return Quarnel->Model().State();
}
// The port number the link uses.
inline int ComPortNumber() {
    return Quarnel->ApdComPort1->ComNumber();
}

struct Box {
    QString title;
    QString text;
    platform::TMsgDlgType type;
};

class PanelFixture {
public:
    enum StoreAtStart { EmptyStore, KeepStore };
    // The in-memory device with recorded pauses, or the real serial port with the real pauses
    // (its ports then need entries pointing at ptys: PointPortAt).
    enum Link { FakeLink, RealLink };

    explicit PanelFixture(StoreAtStart store = EmptyStore, Link link = FakeLink) {
        if (link == FakeLink) {
            device_ = std::make_unique<serial::FakeSerialDevice>();
            device = device_.get();
            sleep_.emplace([this](unsigned ms) {
                pauses.push_back(ms);
                writesBeforePause.push_back(device->writes().size());
                if (onPause) onPause();
            });
        }
        testing::RequireOwnStore();
        if (store == EmptyStore) testing::EmptyStore();
        testing::PreparePorts();
        // The listener plugin of the build tree, which the test program's folder does not hold.
        SetListenerPluginFileForTests(QStringLiteral(QUARNEL_LISTENER_PLUGIN));
        platform::Application().SetDialogHook(
            [this](const QString& title, const QString& text, platform::TMsgDlgType type) {
                boxes.push_back({title, text, type});
                if (onBox) onBox();
            });
    }

    // Port n becomes a link to `device` (a pty's slave side).
    static void PointPortAt(int n, const std::string& device) {
        const QString entry = QString::fromStdString(PortPath(n));
        QFile::remove(entry);
        QVERIFY(QFile::link(QString::fromStdString(device), entry));
    }

    ~PanelFixture() {
        platform::Application().DestroyForms();
        platform::Application().SetDialogHook({});
        platform::Application().SetStartMinimized(false);
        Quarnel = nullptr;
        Quarnel2 = nullptr;
    }

    PanelFixture(const PanelFixture&) = delete;
    PanelFixture& operator=(const PanelFixture&) = delete;

    static QString ConfigFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
    static QString SettingsFile() { return ConfigFolder() + "/Kavro Programs/Quarnel.conf"; }
    static std::string PortPath(int n) { return testing::PortPath(n); }

    // A value put in the store before the start, in the store's own format.
    template <class Value>
    static void Store(const Value& value, const QString& text) {
        testing::PlantValue(value.key.group, value.name, text);
    }

    // What the store holds now, read afresh; a missing value reads as "<none>".
    template <class Value>
    static QString Stored(const Value& value) {
        return testing::StoredValue(value.key.group, value.name);
    }

    // The entry sequence's window creation: the main window on the fake device, then the setup
    // window. The fake's own records start empty at the start.
    void Create() {
        platform::Application().CreateForm(Quarnel,
                                           [this] { return new TQuarnel(std::move(device_)); });
        platform::Application().CreateForm(Quarnel2);
    }

    // Create, then show the main window as Run does (its OnShow runs first).
    void Start() {
        Create();
        Quarnel->SetVisible(true);
    }

    // Closes the main window the way its close box does.
    void CloseMain() { Quarnel->close(); }

    // Bytes handed to the device, one entry per write.
    const std::vector<std::string>& Writes() const { return device->writes(); }
    void ClearRecords() {
        device->clearRecords();
        boxes.clear();
        pauses.clear();
        writesBeforePause.clear();
    }

    serial::FakeSerialDevice* device = nullptr;  // null on the real link
    std::vector<Box> boxes;
    std::vector<unsigned> pauses;
    // For each pause, how many writes the device had seen by then.
    std::vector<std::size_t> writesBeforePause;
    // Runs while a recorded box is "open", as a modal box's own event loop would.
    std::function<void()> onBox;
    // Runs in each recorded pause.
    std::function<void()> onPause;

private:
    std::unique_ptr<serial::FakeSerialDevice> device_;
    std::optional<core::ScopedSleepOverride> sleep_;
};

// The panel started with nothing stored, then the records cleared: what follows is the test's.
struct StartedPanel : PanelFixture {
    StartedPanel() {
        Start();
        ClearRecords();
    }
};

}  // namespace panel_testing
