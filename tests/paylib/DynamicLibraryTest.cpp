// Binding a real shared library: the stand-in, one without some entries, one
// that does not exist, and the loader seam.
#include <gtest/gtest.h>

#include "DynamicPaymentLibrary.h"
#include "SystemText.h"
#include "TestFiles.h"
#include "TestLibraries.h"

namespace {

using namespace tavo::paylib;

using tavo::test_support::kPartial;
using tavo::test_support::kStandIn;

// What the system's loader says of a file that is not there.
#if defined(_WIN32)
constexpr const char* kNoSuchFile = "(126)";  // ERROR_MOD_NOT_FOUND
#else
// Part of the loader's reason for a missing file: on Windows it is the error code in parentheses,
// elsewhere the system's message text.
constexpr const char* kNoSuchFile = "No such file";
#endif

// Calls `entry` at the width its table info gives, passing "{}" or, for entries that take no
// argument, a null pointer. It returns "called" for a wide call, "called: " plus the text (or
// "null") for a narrow one, or the unavailable text; comparing the first six characters with
// "called" covers both widths.
std::string Call(PaymentLibrary& library, Entry entry) {
    const EntryInfo& info = InfoOf(entry);
    if (info.width == TextWidth::Utf16) {
        const WideAnswer answer =
            library.callWide(entry, info.argument == Argument::None ? nullptr : AsWideChars(u"{}"));
        return answer.called() ? "called" : answer.unavailable;
    }
    const NarrowAnswer answer =
        library.callNarrow(entry, info.argument == Argument::None ? nullptr : "{}");
    return answer.called() ? std::string("called: ") + (answer.text ? answer.text : "null")
                           : answer.unavailable;
}

TEST(DynamicPaymentLibrary, BindsEveryEntryOfTheStandIn) {
    auto loader = MakeSystemLoader();
    DynamicPaymentLibrary library(kStandIn, *loader);
    ASSERT_EQ(library.loadFailure(), "");
    for (const EntryInfo& info : kEntries) {
        SCOPED_TRACE(std::string(info.name));
        EXPECT_EQ(Call(library, info.entry).substr(0, 6), "called");
    }
}

// A library that cannot be loaded still builds; each later call reports its entry name, ordinal,
// path and the loader's reason, ending with a newline.
TEST(DynamicPaymentLibrary, AMissingLibraryNamesPathEntryOrdinalAndReason) {
    const auto path = tavo::test_support::BuildTreePath(TAVO_TEST_LIBS_DIR) / "no-such-library.so";
    auto loader = MakeSystemLoader();
    DynamicPaymentLibrary library(path, *loader);
    EXPECT_NE(library.loadFailure().find(kNoSuchFile), std::string::npos) << library.loadFailure();
    const std::string text = Call(library, Entry::RefundSyncA);
    // rfind(prefix, 0) == 0 tests that `text` begins with the prefix.
    EXPECT_EQ(text.rfind("RefundSyncA (ordinal 46) cannot be called: the payment library " +
                             tavo::text::PathToUtf8(path) + " could not be loaded: ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(kNoSuchFile), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

// A bare file name is refused before the loader is asked, so the system search path is never used.
TEST(DynamicPaymentLibrary, ARelativePathIsNotSearchedFor) {
    auto loader = MakeSystemLoader();
    DynamicPaymentLibrary library("libtavoRelix.so", *loader);
    EXPECT_EQ(library.loadFailure(), "the library path must be absolute");
}

// A library without some entries loads; the entries it has answer, and each missing one reports
// its own name and ordinal.
TEST(DynamicPaymentLibrary, MissingEntriesAreToldAndTheOthersStillWork) {
    auto loader = MakeSystemLoader();
    DynamicPaymentLibrary library(kPartial, *loader);
    ASSERT_EQ(library.loadFailure(), "");
    EXPECT_EQ(Call(library, Entry::getVersionA), "called: {\"partial\":true}");
    EXPECT_EQ(Call(library, Entry::orderQueryA), "called: partial answer");
    const std::string text = Call(library, Entry::merchantScanPay);
    EXPECT_EQ(text.rfind("merchantScanPay (ordinal 3) cannot be called: the payment library " +
                             tavo::text::PathToUtf8(kPartial) + " has no such entry: ",
                         0),
              0u)
        << text;
    // The C library has a revoke() of its own; it must not be bound instead.
    EXPECT_NE(Call(library, Entry::revoke).find("revoke (ordinal 7) cannot be called"),
              std::string::npos);
}

// A loader whose library has every entry but one.
class FakeLoader final : public LibraryLoader {
  public:
    // When failLoad is set, the load fails with a fixed reason. Otherwise it returns a module
    // whose lookups record each ordinal asked for in the shared list, refuse orderQueryA, and give
    // every other name the address of Answer.
    std::unique_ptr<LoadedModule> load(const std::filesystem::path&, std::string& reason) override {
        if (failLoad) {
            reason = "fake load failure";
            return nullptr;
        }
        class Module final : public LoadedModule {
          public:
            void* findEntry(std::string_view name, int ordinal, std::string& reason) override {
                lookups.push_back(ordinal);
                if (name == "orderQueryA") {
                    reason = "fake missing entry";
                    return nullptr;
                }
                return reinterpret_cast<void*>(&Answer);
            }
            // Declared with the entries' calling convention so that it can stand in for any narrow
            // entry; every request gets "fake".
            static const char* TAVORELIX_CALL Answer(const char*) { return "fake"; }
            // Refers to the loader's static list, so the nested module records into the list the
            // test reads.
            std::vector<int>& lookups = FakeLoader::lookups;
        };
        return std::make_unique<Module>();
    }
    bool failLoad = false;
    // Shared by all FakeLoader objects and never cleared by them, which is why the test clears it
    // before building a library.
    static inline std::vector<int> lookups;
};

// Construction alone looks up fifteen ordinals, each once and in this order; the entry that failed
// lookup then reports the reason the module gave.
TEST(DynamicPaymentLibrary, LooksUpEachEntryOnceByItsNameAndOrdinal) {
    FakeLoader loader;
    FakeLoader::lookups.clear();
    DynamicPaymentLibrary library("/fake/lib.so", loader);
    EXPECT_EQ(FakeLoader::lookups,
              (std::vector<int>{2, 3, 4, 5, 6, 7, 22, 24, 25, 27, 43, 44, 45, 46, 47}));
    EXPECT_EQ(Call(library, Entry::revokeA), "called: fake");
    EXPECT_EQ(Call(library, Entry::orderQueryA),
              "orderQueryA (ordinal 25) cannot be called: the payment library /fake/lib.so has no "
              "such entry: "
              "fake missing entry\n");
    // Once loading fails, the loader's reason reaches the text of every call, here with
    // getVersion's ordinal 2.
    loader.failLoad = true;
    DynamicPaymentLibrary failed("/fake/lib.so", loader);
    EXPECT_EQ(Call(failed, Entry::getVersion),
              "getVersion (ordinal 2) cannot be called: the payment library /fake/lib.so could not "
              "be loaded: "
              "fake load failure\n");
}

}  // namespace
