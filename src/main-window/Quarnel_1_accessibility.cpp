// What assistive technology reads for the main window's controls, where a caption is a glyph or
// says too little on its own. The captions stay as they are.
#include <utility>

#include "main-window/Quarnel_1.h"

using namespace platform;

void TQuarnel::describeControls() {
    Edit1->setAccessibleName("Frequency");
    Edit1->setAccessibleDescription("In MHz; the arrow and page keys and the wheel tune");
    Label1->setBuddy(Edit1);
    Button1->setAccessibleDescription("Send the frequency");

    const std::pair<TButton*, const char*> buttons[] = {
        {Button2, "Initialize receiver"}, {Button3, "Volume up"},
        {Button4, "Volume down"},         {Button5, "Receiver off"},
        {Button6, "Tune down ten steps"}, {Button7, "Tune down one step"},
        {Button8, "Tune up one step"},    {Button9, "Tune up ten steps"}};
    for (const auto& [button, name] : buttons) {
        button->setAccessibleName(name);
        button->setAccessibleDescription(button->text());
    }

    // Read as the caption beside it shows it: the position less the centre, 128.
    TrackBar1->setAccessibleName("IF shift");
    TrackBar1->SetValueOrigin(model::kIfShiftCentre);
}
