#include "app/run_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/errors.h"

namespace {

class ReadSettingsFileTest : public ::testing::Test {
 protected:
  // One file per test, so tests run in parallel don't share it.
  void SetUp() override {
    path_ = ::testing::TempDir() + "qelt_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
  }
  void TearDown() override { std::remove(path_.c_str()); }

  void Write(const std::string& content) {
    FILE* f = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }

  std::string path_;
};

TEST_F(ReadSettingsFileTest, ReadsTheFile) {
  Write("[SELECT]\r\nOutFile=/data/rows.txt\r\n[JOB]\r\nTimeout=60\r\n");
  const SettingsFile file = ReadSettingsFile(path_);
  EXPECT_EQ(file.path(), path_);
  EXPECT_EQ(file.Value("SELECT", "OutFile"), "/data/rows.txt");
  EXPECT_EQ(file.Value("JOB", "Timeout"), "60");
  EXPECT_EQ(file.ValueOr("SELECT", "Other", "d"), "d");
}

TEST_F(ReadSettingsFileTest, AMissingFileHasNoKeys) {
  const SettingsFile file = ReadSettingsFile(path_ + ".missing");
  EXPECT_EQ(file.path(), path_ + ".missing");
  EXPECT_EQ(file.ValueOr("SELECT", "OutFile", "d"), "d");
}

// A directory of the settings file's name is there, but can't be read: no
// run may take it for a missing file and go on with the defaults.
TEST_F(ReadSettingsFileTest, ADirectoryIsAnError) {
  std::string directory = ::testing::TempDir();
  directory.pop_back();  // its separator
  try {
    ReadSettingsFile(directory);
    ADD_FAILURE() << "read";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.message(),
              "Datei " + directory + " kann nicht geöffnet werden: Dateizugriff verweigert");
  }
}

// A file the job names is meant to be there: its absence is an error, and
// messages call it by the name the job gave.
TEST_F(ReadSettingsFileTest, ANamedFileMustBeThere) {
  Write("[SELECT]\nOutFile=named.txt\n");
  const SettingsFile file = ReadNamedSettingsFile(path_);
  EXPECT_EQ(file.Value("SELECT", "OutFile"), "named.txt");
  EXPECT_EQ(file.name(), path_);
  EXPECT_EQ(ReadSettingsFile(path_).name(), "qelt.ini");
  try {
    ReadNamedSettingsFile(path_ + ".missing");
    ADD_FAILURE() << "read";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.message(),
              "Datei " + path_ + ".missing kann nicht geöffnet werden: Datei nicht gefunden");
  }
}

}  // namespace
