// A test on a file of records spread over many pages, made afresh for each test, with the core stopped around it.
#pragma once

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

class SpreadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reqcore::CoreStop();
    path = dir.File("spread.dat");
    ASSERT_NO_FATAL_FAILURE(reqtest::MakeSpreadFile(path, 12000, spread));
  }
  void TearDown() override { reqcore::CoreStop(); }

  uintmax_t Size() const { return std::filesystem::file_size(path); }

  reqtest::TempDir dir;
  std::string path;
  reqtest::SpreadFile spread;
};
