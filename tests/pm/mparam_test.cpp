/*
 * Checks how pairs of 16-bit values, 32-bit numbers, pointers and window handles are packed into
 * message parameters and read back. The table compares the packed number itself, which pins both
 * the order of the halves and the cut to 16 bits. The plain tests make round trips through the
 * packing and unpacking macros.
 */
#include <gtest/gtest.h>

#include "pm/listbox.hpp"
#include "pm/mparam.hpp"
#include "support.hpp"

namespace {

struct TwoShorts {
  const char* name;
  int s1;
  int s2;
  // The first short is the low half and the second the high half: 107 is 0x6B, so 107 and 2 give
  // 0x0002006B.
  MPARAM packed;
};

class PackTwoShorts : public ::testing::TestWithParam<TwoShorts> {};

TEST_P(PackTwoShorts, PacksAndUnpacks) {
  const TwoShorts c = GetParam();
  EXPECT_EQ(MPFROM2SHORT(c.s1, c.s2), c.packed);
  // The halves come back unsigned, so the expected value needs the cast: -5 reads back as 0xFFFB,
  // which is 65531.
  EXPECT_EQ(SHORT1FROMMP(c.packed), static_cast<USHORT>(c.s1));
  EXPECT_EQ(SHORT2FROMMP(c.packed), static_cast<USHORT>(c.s2));
}

INSTANTIATE_TEST_SUITE_P(Values, PackTwoShorts,
                         ::testing::Values(TwoShorts{"Zero", 0, 0, 0}, TwoShorts{"IdAndCode", 107, 2, 0x0002006B},
                                           TwoShorts{"ListEnd", -1, 0, 0x0000FFFF},
                                           TwoShorts{"MaskAndValue", 0x2000, 0x2000, 0x20002000},
                                           TwoShorts{"MaskOnly", 0x4000, 0, 0x00004000},
                                           TwoShorts{"ClientSize", 640, 400, 0x01900280},
                                           TwoShorts{"Negative", -5, -12, 0xFFF4FFFB}),
                         pmtest::ByName());

TEST(MessageParameters, LongsKeepThirtyTwoBits) {
  EXPECT_EQ(LONGFROMMP(MPFROMLONG(-1)), 0xFFFFFFFFu);
  EXPECT_EQ(LONGFROMMP(MPFROMLONG(1000000)), 1000000u);
  EXPECT_EQ(LONGFROMMR(MRFROMLONG(0x12345678)), 0x12345678u);
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(MPFROMSHORT(-1))), -1);
}

TEST(MessageParameters, PointersAndHandlesSurvive) {
  int value = 0;
  EXPECT_EQ(PVOIDFROMMP(MPFROMP(&value)), &value);
  EXPECT_EQ(HWNDFROMMP(MPFROMHWND(HWND_TOP)), HWND_TOP);
  EXPECT_EQ(PVOIDFROMMR(MRFROMP(&value)), &value);
}

TEST(MessageParameters, WideListBoxIndexRidesAboveTheSize) {
  // 65536 is the first index that does not fit in 16 bits.
  for (ULONG index : {0u, 5u, 65535u, 65536u, 1000000u}) {
    const MPARAM mp1 = pm::listbox_text_query(index, 260);
    EXPECT_EQ(pm::listbox_text_index(mp1), index);
    EXPECT_EQ(SHORT2FROMMP(mp1), 260);
  }
  // The plain 16-bit form reads the same as it always did.
  EXPECT_EQ(pm::listbox_text_index(MPFROM2SHORT(7, 40)), 7u);
}

}  // namespace
