// File names in messages: control characters escaped, a name too long for a line cut to its start
// and its length, and the dialogue's error line built with it.
#include <gtest/gtest.h>

#include <string>

#include "lexical/names.h"
#include "textio/run_error.h"

namespace ombrelta {
namespace {

struct NameCase {
  std::string name;
  std::string shown;
};

TEST(ShownFileName, EscapesAndCuts) {
  using namespace std::string_literals;
  const std::string start(kNameShownStart, 's');
  const NameCase cases[] = {
      {"report.txt", "report.txt"},
      {"a\rb\x1b[2J\t\n"s, "a\\rb\\x1b[2J\\t\\n"},
      {"nul\0del\x7f"s, "nul\\x00del\\x7f"},
      {"r\xc3\xa9sum\xc3\xa9", "r\xc3\xa9sum\xc3\xa9"},  // UTF-8 as it is
      {std::string(kNameShownWhole, 'w'), std::string(kNameShownWhole, 'w')},  // the longest shown whole
      {start + std::string(kNameShownWhole - kNameShownStart + 1, 'r'), start + "... (4097 bytes)"},
      // A cut that would split the two bytes of an é moves before it.
      {start.substr(1) + "\xc3\xa9" + std::string(5000, 'r'), start.substr(1) + "... (5257 bytes)"},
      // The start is escaped as the whole name would be.
      {"\x1b" + std::string(5000, 'e'), "\\x1b" + std::string(kNameShownStart - 1, 'e') + "... (5001 bytes)"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.shown.substr(0, 40));
    EXPECT_EQ(shown_file_name(c.name), c.shown);
  }
}

// A 16 MiB name typed at the report file's prompt: error 43 shows its start and its length.
TEST(ShownFileName, TheDialoguesErrorLineCutsAHugeName) {
  const std::string huge(16 << 20, 'h');
  EXPECT_EQ(RunError(kFileNameError, huge).line(),
            "severe (43): invalid file name, unit 66, file " + std::string(kNameShownStart, 'h') +
                "... (16777216 bytes)\r\n");
}

}  // namespace
}  // namespace ombrelta
