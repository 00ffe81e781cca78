#include "schedule-window/BroadcastActions.h"

#include <string>

#include "core/Exception.h"
#include "memories/MemoryList.h"
#include "model/ReceiverModel.h"
#include "receiver/Commands.h"
#include "remote/Vocabulary.h"
#include "schedule/Codes.h"
#include "schedule/OnNow.h"

namespace {

int AmMode() {
    return receiver::ModeIndexForCode(receiver::ModeCode("AM")).value_or(0);
}

// AM's normal filter, as a passband of 0 asks for it.
int AmFilter() {
    return remote::FilterForPassband("0", AmMode()).filter.value_or(0);
}

}  // namespace

void TuneToBroadcast(model::ReceiverModel& model, const schedule::Broadcast& broadcast) {
    model.TuneTo(broadcast.hz, AmMode(), AmFilter());
}

memories::Memory BroadcastMemory(const schedule::Broadcast& broadcast) {
    memories::Memory memory;
    memory.name = broadcast.station;
    memory.hz = broadcast.hz;
    memory.mode = AmMode();
    memory.filter = AmFilter();
    std::string comment;
    for (const std::string& part :
         {schedule::LanguageNames(broadcast.language), schedule::TargetName(broadcast.target)})
        if (!part.empty()) comment += part + ", ";
    memory.comment = comment + schedule::TimesText(broadcast) + " UTC";
    return memory;
}

void StoreBroadcast(TMemoryList& list, const schedule::Broadcast& broadcast) {
    if (list.ReadOnly())
        throw core::Exception("The memories are read-only: their file could not be read whole.");
    memories::Memory memory = BroadcastMemory(broadcast);
    memory.location = list.NextFreeLocation();
    list.Rows().push_back(std::move(memory));
    list.Save();
}
