// Reading a whole file: every byte of what is there, and the system's reason
// for what is not a readable file.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "FileLine.h"
#include "SystemText.h"
#include "TestFiles.h"
#include "WholeFile.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

using tavo::support::ReadWholeFile;
using tavo::test_support::TemporaryFolder;

TEST(WholeFile, ReadsEveryByteOfWhatIsThere) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string large(200 * 1024 + 7, 'x');  // past the first step of a pipe's reads
    for (std::size_t i = 0; i < large.size(); i += 4093) large[i] = '\0';
    const Case cases[] = {
        {"an empty file", ""},
        {"a file with NULs", std::string("a\0b\0\0c\r\n\xFF", 8)},
        {"a file larger than one step", large},
    };
    const TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tavo::support::FileContents contents = ReadWholeFile(folder.write("file", c.bytes));
        ASSERT_TRUE(contents) << contents.failure;
        EXPECT_EQ(*contents.bytes, c.bytes);
        EXPECT_EQ(contents.failure, "");
    }
}

TEST(WholeFile, TellsTheSystemsReasonForWhatCannotBeRead) {
    const TemporaryFolder folder;
    struct Case {
        const char* name;
        std::filesystem::path path;
        const char* reason;  // nullptr: any reason, as platforms word it differently
    };
    const Case cases[] = {
        {"a missing file", folder.path() / "missing.json", "No such file or directory"},
        {"a file in a missing folder", folder.path() / "none" / "file",
         "No such file or directory"},
        {"a folder", folder.path(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tavo::support::FileContents contents = ReadWholeFile(c.path);
        EXPECT_FALSE(contents);
        EXPECT_FALSE(contents.bytes.has_value());
        if (c.reason != nullptr) {
            EXPECT_EQ(contents.failure, c.reason);
        } else {
            EXPECT_NE(contents.failure, "");
        }
    }
}

#if !defined(_WIN32)
// An empty pipe is not an empty file: nothing could be read from it.
TEST(WholeFile, AnEmptyPipeIsNoFile) {
    const TemporaryFolder folder;
    const std::filesystem::path fifo = folder.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&fifo] { std::ofstream{fifo}; });  // opened and closed empty
    const tavo::support::FileContents contents = ReadWholeFile(fifo);
    writer.join();
    EXPECT_FALSE(contents);
    EXPECT_EQ(contents.failure, "nothing could be read from it");
}
#endif

// A path other than ASCII names its file on every platform (on Windows the
// narrow code page could not), and shows in a message as UTF-8.
TEST(WholeFile, ReadsAndNamesAFileWhosePathIsNotAscii) {
    const TemporaryFolder folder;
    const std::string name =
        "\xE6\x94\xAF\xE4\xBB\x98-Zahlungsbest\xC3\xA4tigung.json";  // 支付-…ä…
    const std::filesystem::path path = folder.path() / tavo::text::PathFromUtf8(name);
    {
        std::ofstream out(path, std::ios::binary);
        out << "{}";
    }
    const tavo::support::FileContents contents = ReadWholeFile(path);
    ASSERT_TRUE(contents) << contents.failure;
    EXPECT_EQ(*contents.bytes, "{}");

    const std::string shown = tavo::text::PathToUtf8(path);
    EXPECT_EQ(shown.substr(shown.size() - name.size()), name);
    EXPECT_EQ(tavo::support::FileLineMessage(tavo::text::PathFromUtf8(name), 3, "bad"),
              name + ":3: bad");
}

TEST(FileLine, CountsTheLineFeedsBeforeTheOffset) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t offset;
        std::size_t line;
    };
    const Case cases[] = {
        {"the first byte", "ab\ncd", 0, 1},
        {"the line feed itself", "ab\ncd", 2, 1},
        {"just after it", "ab\ncd", 3, 2},
        {"carriage returns and line feeds", "a\r\nb\r\nc", 6, 3},
        {"past the end", "a\nb\n", 99, 3},
        {"empty text", "", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tavo::support::LineOfOffset(c.text, c.offset), c.line);
        // The index made once says the same of every offset.
        EXPECT_EQ(tavo::support::LineIndex(c.text).lineOf(c.offset), c.line);
    }
    EXPECT_EQ(tavo::support::FileLinePrefix("settings.json", 12), "settings.json:12: ");
}

}  // namespace
