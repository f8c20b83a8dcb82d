#include "HostIdentification.h"

#include <string>

#include <gtest/gtest.h>

namespace
{

struct HostCase
{
  const char* name;
  int id;
};

class HostIdTest : public testing::TestWithParam<HostCase>
{
};

TEST_P(HostIdTest, FindsIdByName)
{
  EXPECT_EQ(iplug::LookUpHostId(GetParam().name), GetParam().id) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostIdTest,
    testing::Values(HostCase{"Studio Live 11", 9}, HostCase{"REAPER64", 1},
                    HostCase{"WaveLab Elements 11", 32}, HostCase{"WaveLab Pro", 31},
                    HostCase{"", 0}, HostCase{"com.example.unheard-of", 0},
                    // ids are not table positions: the last two entries are 24 and 35
                    HostCase{"My Standalone App", 24}, HostCase{"www browser", 35},
                    // the first text in table order wins, not the first in the name
                    HostCase{"live via reaper", 1}, HostCase{"Blue Cat's VST Host", 44},
                    HostCase{"com.example.logic10", 21}));

TEST(HostId, NullNameIsUnknown) { EXPECT_EQ(iplug::LookUpHostId(nullptr), 0); }

TEST(HostId, OnlyTheFirst255CharactersTakePart)
{
  const std::string pad(250, 'x');
  EXPECT_EQ(iplug::LookUpHostId((pad + "cubase").c_str()), 0);
  EXPECT_EQ(iplug::LookUpHostId((pad.substr(0, 249) + "cubase").c_str()), 3);
}

}  // namespace
