#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "devices/AdapterFinder.h"
#include "platform/Controls.h"

class QLineEdit;
class QListWidget;
namespace devices {
class DeviceList;
}

// The setup window's device chooser, below its own controls: the list of devices with the one the
// selected port number names selected, a path to type instead (Linux), and the finder. The list
// is built at the window's first showing and follows the system from then. What the user picks is
// theirs until Save hands it on; the port's entry is the truth.
class TDeviceChooser {
public:
    static constexpr int kHeight = 248;  // below the window's own controls

    TDeviceChooser(QWidget* client, platform::TListBox& ports, int top, int width);
    ~TDeviceChooser();
    TDeviceChooser(const TDeviceChooser&) = delete;
    TDeviceChooser& operator=(const TDeviceChooser&) = delete;

    platform::TLabel* Label4;    // "Device:": names ListBox4
    QListWidget* ListBox4;       // the devices, the selected port's own selected
    platform::TLabel* Label6;    // "Path:": names Edit1
    QLineEdit* Edit1;            // a device's path typed instead (Linux)
    platform::TButton* Button3;  // "Find my adapter"
    platform::TLabel* Label5;    // what the device needs, and the finder's progress

    // Builds the list at the first showing, then shows the selected port's device.
    void Shown();

    // The device picked for the selected port since the last Save, as its stable name or a typed
    // path; empty when the port's entry is to stay as it is.
    std::string ChosenDevice() const;
    // Save has put the pick in force.
    void Saved();

    // The list, once built.
    devices::DeviceList* List() const { return list_.get(); }

private:
    std::uint16_t selectedPort() const;
    void refill();
    void showNotes(const std::string& current);
    void picked();
    void selectComNumber(const std::string& name);
    void typed(const QString& text);
    void find();
    void listChanged();

    platform::TListBox& ports_;
    std::unique_ptr<devices::DeviceList> list_;
    std::map<std::uint16_t, std::string> picks_;  // per port number, until Save
    std::optional<devices::AdapterFinder> finder_;
    QString finderNote_;
    bool filling_ = false;
};
