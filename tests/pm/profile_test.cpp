/*
 * Checks that binary records are stored as hex digits in an ini file and read back with the right
 * length. SetUp points XDG_CONFIG_HOME at a temporary folder and TearDown restores it, so the
 * profile path leads into that folder while a test runs. Some tests write through the profile
 * calls and look at the text; others write the text first and look at what the calls deliver.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QTemporaryDir>

#include "pm/profile.hpp"
#include "support.hpp"

namespace {

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the pointer from getenv may no longer hold it once setenv has
    // changed the variable.
    if (old) saved = old;
    // A variable that was not set differs from one set to an empty string: the first has to be
    // unset again, the second restored.
    had_old = old != nullptr;
    setenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit().constData(), 1);
  }
  void TearDown() override {
    if (had_old)
      setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  // The stream is a temporary, so the file is written and closed before the next statement reads
  // it. It does not create folders, so the callers make the verodyne folder first.
  void write_file(const std::string& text) {
    std::ofstream(pm::profile_path()) << text;
  }
  std::string read_file() {
    std::ifstream in(pm::profile_path());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  QTemporaryDir dir;
  std::string saved;
  bool had_old = false;
};

// The bytes go up by 7, so the first five are 00 07 0e 15 1c, and the last, 39 * 7 = 273, wraps to
// 17. A swapped or missing byte shows in the comparison.
std::array<unsigned char, 40> record() {
  std::array<unsigned char, 40> r{};
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<unsigned char>(i * 7);
  return r;
}

TEST_F(Profile, LivesInTheConfigFolderAndRoundTrips) {
  EXPECT_EQ(pm::profile_path(), dir.path().toStdString() + "/verodyne/verodyne.ini");
  std::array<unsigned char, 40> out = record();
  ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "VERODYNE", "OPTIONS", out.data(), 40));
  std::array<unsigned char, 40> in{};
  // Goes in as the size of the buffer and comes out as the number of bytes found.
  ULONG length = 40;
  ASSERT_TRUE(PrfQueryProfileData(HINI_PROFILE, "VERODYNE", "OPTIONS", in.data(), &length));
  EXPECT_EQ(length, 40u);
  EXPECT_EQ(in, out);
  // Readable by a person: hex digits under the application's group.
  const std::string text = read_file();
  EXPECT_NE(text.find("[VERODYNE]"), std::string::npos);
  EXPECT_NE(text.find("OPTIONS=00070e151c"), std::string::npos) << text;
}

TEST_F(Profile, WritingKeepsEveryOtherEntry) {
  std::filesystem::create_directories(dir.path().toStdString() + "/verodyne");
  write_file("[Other]\nkey=value\n\n[VERODYNE]\nOPTIONS=00\nNOTES=kept\n");
  std::array<unsigned char, 40> out = record();
  ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "VERODYNE", "OPTIONS", out.data(), 40));
  const std::string text = read_file();
  EXPECT_NE(text.find("key=value"), std::string::npos) << text;
  EXPECT_NE(text.find("NOTES=kept"), std::string::npos) << text;
  ULONG length = 0;
  EXPECT_TRUE(PrfQueryProfileSize(HINI_PROFILE, "VERODYNE", "OPTIONS", &length));
  // The length counts bytes, not the 80 digits in the file, and no longer the single byte that
  // stood there before.
  EXPECT_EQ(length, 40u);
}

struct Stored {
  const char* name;
  const char* value;  // null: no entry at all
  BOOL result;
  // An entry that is too long reports the size it needs: 84 digits are 42 bytes, more than the 40
  // offered. A missing or malformed entry reports 0.
  ULONG length;       // reported through the length argument
};

class ProfileQuery : public Profile, public ::testing::WithParamInterface<Stored> {};

TEST_P(ProfileQuery, ReportsWhatItDelivered) {
  const Stored s = GetParam();
  std::filesystem::create_directories(dir.path().toStdString() + "/verodyne");
  write_file(s.value ? std::string("[VERODYNE]\nOPTIONS=") + s.value + "\n" : "[VERODYNE]\nOTHER=1\n");
  // One byte larger than the call is told, and filled with a marker, so that a write past the end
  // or into a refused buffer can be seen.
  std::array<unsigned char, 41> buffer;
  buffer.fill(0xEE);
  ULONG length = 40;
  EXPECT_EQ(PrfQueryProfileData(HINI_PROFILE, "VERODYNE", "OPTIONS", buffer.data(), &length), s.result);
  EXPECT_EQ(length, s.length);
  EXPECT_EQ(buffer[40], 0xEE);  // never beyond the buffer
  if (!s.result) {
    EXPECT_EQ(buffer[0], 0xEE);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ProfileQuery,
    ::testing::Values(Stored{"Absent", nullptr, FALSE, 0}, Stored{"NotHex", "zz", FALSE, 0},
                      Stored{"OddDigits", "123", FALSE, 0},
                      Stored{"ShorterIsDeliveredWithItsLength", "0102030405", TRUE, 5},
                      Stored{"LongerThanTheBuffer",
                             "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
                             "0000",
                             FALSE, 42}),
    pmtest::ByName());

TEST_F(Profile, NullDataRemovesTheEntryAndOtherProfilesAreRefused) {
  const unsigned char one = 1;
  ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "VERODYNE", "OPTIONS", &one, 1));
  ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "VERODYNE", "OPTIONS", nullptr, 0));
  ULONG length = 1;
  EXPECT_FALSE(PrfQueryProfileData(HINI_PROFILE, "VERODYNE", "OPTIONS", nullptr, &length));
  EXPECT_FALSE(PrfWriteProfileData(reinterpret_cast<HINI>(std::uintptr_t{77}), "VERODYNE", "OPTIONS", &one, 1));
}

}  // namespace
