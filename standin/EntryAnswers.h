// What an entry returns: a canned answer when there is one, else the
// simulation's answer in the entry's width with any faults asked for. The
// text is kept per thread and stays valid until that thread's next call; it
// never lies in the argument's storage.
#pragma once

#include "EntryPoints.h"

namespace tavo::simulator {

// request is null for getVersionA. Never throws.
const char* AnswerNarrow(paylib::Entry entry, const char* request);
// request is null for getVersion. Never throws.
const paylib::WideChar* AnswerWide(paylib::Entry entry, const paylib::WideChar* request);

}  // namespace tavo::simulator
