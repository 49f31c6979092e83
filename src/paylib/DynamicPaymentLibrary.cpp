// Binding the fifteen entries once, at load time, and calling them.
#include "DynamicPaymentLibrary.h"

#include <chrono>
#include <exception>

#include "LibraryFaults.h"
#include "SystemText.h"

namespace tavo::paylib {

namespace {

// A C++ exception thrown through a C entry would end the console: it is
// caught and told like any other fault of the library.
template <typename Answer, typename Call>
Answer Guarded(Entry entry, const Call& call) {
    // The time from here to a fault is handed to FaultLine in microseconds; a call that returns
    // normally never reads it.
    const auto start = std::chrono::steady_clock::now();
    Answer answer;
    try {
        answer.text = call();
        return answer;
    } catch (const std::exception& error) {
        answer.fault = DescribeException(error.what());
    } catch (...) {
        answer.fault = DescribeException(nullptr);
    }
    // Only a call that threw gets here: text keeps its default value, fault holds what
    // DescribeException made of the exception, and unavailable holds the line built from the
    // entry, that fault and the elapsed time.
    answer.unavailable = FaultLine(entry, answer.fault,
                                   std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - start));
    return answer;
}

}  // namespace

DynamicPaymentLibrary::DynamicPaymentLibrary(std::filesystem::path path, LibraryLoader& loader)
    : m_path(std::move(path)) {
    // The loader sets m_loadFailure when it returns null. An empty reason is replaced so that
    // unavailableText never ends on a bare colon.
    m_module = loader.load(m_path, m_loadFailure);
    if (!m_module) {
        if (m_loadFailure.empty()) m_loadFailure = "unknown reason";
        return;
    }
    // Each table row is looked up by name and ordinal. A missing entry leaves a null address and a
    // reason, and construction still succeeds, so each call decides on its own whether it can go
    // ahead.
    for (const EntryInfo& info : kEntries) {
        // This index is valid because the static_assert in EntryPoints.h ties each row's position
        // to its Entry value.
        const auto index = static_cast<std::size_t>(info.entry);
        m_addresses[index] = m_module->findEntry(info.name, info.ordinal, m_entryFailures[index]);
        if (m_addresses[index] == nullptr && m_entryFailures[index].empty()) {
            m_entryFailures[index] = "unknown reason";
        }
    }
}

// For example, getVersion with the module loaded but the entry missing gives "getVersion (ordinal
// 2) cannot be called: the payment library <path> has no such entry: <reason>", then a newline.
std::string DynamicPaymentLibrary::unavailableText(Entry entry) const {
    const EntryInfo& info = InfoOf(entry);
    std::string text = std::string(info.name) + " (ordinal " + std::to_string(info.ordinal) +
                       ") cannot be called: ";
    const std::string library = text::PathToUtf8(m_path);
    if (!m_module) {
        text += "the payment library " + library + " could not be loaded: " + m_loadFailure;
    } else {
        text += "the payment library " + library +
                " has no such entry: " + m_entryFailures[static_cast<std::size_t>(entry)];
    }
    return text + "\n";
}

WideAnswer DynamicPaymentLibrary::callWide(Entry entry, const WideChar* request) {
    const EntryInfo& info = InfoOf(entry);
    void* address = m_addresses[static_cast<std::size_t>(entry)];
    // A narrow entry asked for through callWide is refused like an unbound one, so a pointer is
    // never cast to the wrong width below.
    if (info.width != TextWidth::Utf16 || address == nullptr)
        return {unavailableText(entry), nullptr};
    return Guarded<WideAnswer>(entry, [&] {
        // Version entries take no argument, and request is ignored for them.
        return info.argument == Argument::None
                   ? reinterpret_cast<WideVersionEntry>(address)()
                   : reinterpret_cast<WideRequestEntry>(address)(request);
    });
}

NarrowAnswer DynamicPaymentLibrary::callNarrow(Entry entry, const char* request) {
    const EntryInfo& info = InfoOf(entry);
    void* address = m_addresses[static_cast<std::size_t>(entry)];
    if (info.width != TextWidth::Narrow || address == nullptr)
        return {unavailableText(entry), nullptr};
    return Guarded<NarrowAnswer>(entry, [&] {
        return info.argument == Argument::None
                   ? reinterpret_cast<NarrowVersionEntry>(address)()
                   : reinterpret_cast<NarrowRequestEntry>(address)(request);
    });
}

}  // namespace tavo::paylib
