#pragma once

// What the Schedule window does with a broadcast: tune to it, or keep it as a memory.

#include "memories/Memory.h"
#include "schedule/Schedule.h"

namespace model {
class ReceiverModel;
}
class TMemoryList;

// Tunes as a recall does: one frequency command in AM on AM's normal filter.
void TuneToBroadcast(model::ReceiverModel& model, const schedule::Broadcast& broadcast);

// The memory a broadcast makes: the station its name; its language, target and time (UTC) its
// comment; AM on AM's normal filter.
memories::Memory BroadcastMemory(const schedule::Broadcast& broadcast);

// Adds the broadcast's memory at the list's next free location, through the list's own change
// (which writes the file and tells its windows); raises core::Exception when the list is
// read-only or its file cannot be written.
void StoreBroadcast(TMemoryList& list, const schedule::Broadcast& broadcast);
