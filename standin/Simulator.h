// The simulator as the entries see it: the platform of this process, made
// when first needed from the configuration and database that the
// environment names, and made anew when those settings change.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "AnswerDocument.h"
#include "EntryPoints.h"
#include "IncomingRequest.h"

namespace tavo::simulator {

using RequestReader = std::function<IncomingRequest(std::size_t maxLength)>;

// The answer to a request entry. Never throws: a refusal, a broken store or
// configuration all become an answer with their result code.
AnswerDocument Simulate(paylib::Entry entry, const RequestReader& readRequest);

// The version document of getVersion and getVersionA.
AnswerDocument VersionDocument(paylib::TextWidth width);

// TAVORELIX_SIM_DB when set, else simulator.db in the user's data folder; UTF-8.
std::string DatabasePathFromEnvironment();

}  // namespace tavo::simulator
