/*
 * Turns one schedule entry into a tuned frequency or a stored memory. Both paths share kAm and the
 * normal filter of its receiver row, so a stored broadcast holds the same mode and filter that
 * tuning to it directly sets.
 */
#include "schedule-window/BroadcastActions.h"

#include <string>

#include "core/Exception.h"
#include "memories/MemoryList.h"
#include "model/ReceiverModel.h"
#include "receiver/Commands.h"
#include "schedule/Codes.h"
#include "schedule/OnNow.h"

namespace {

constexpr receiver::Mode kAm = receiver::Mode::Am;

}  // namespace

void TuneToBroadcast(model::ReceiverModel& model, const schedule::Broadcast& broadcast) {
    model.TuneTo(broadcast.hz, kAm, receiver::Row(kAm).normalFilter);
}

memories::Memory BroadcastMemory(const schedule::Broadcast& broadcast) {
    memories::Memory memory;
    memory.name = broadcast.station;
    memory.hz = broadcast.hz;
    // Unlike TuneTo, a memory takes mode and filter as the numbers IndexOf gives.
    memory.mode = receiver::IndexOf(kAm);
    memory.filter = receiver::IndexOf(receiver::Row(kAm).normalFilter);
    std::string comment;
    // An empty part is left out together with its comma; the times always end the comment.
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
    list.Merge({std::move(memory)});
}
