/*
 * Checks that a text of fixed capacity cuts what doesn't fit, and how searching and shortening
 * answer at their edges.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace qvx {
namespace {

TEST(Text, AssignmentCutsAtCapacity) {
  Text<5> t = "abcdefgh";
  EXPECT_EQ(t.Size(), 5);
  EXPECT_TRUE(t == "abcde");
  Text<3> s = t;
  EXPECT_TRUE(s == "abc");
  // The text is full at three characters, so the added one is dropped.
  s.Append('x');
  EXPECT_TRUE(s == "abc");
}

TEST(Text, FindTreatsEmptyNeedleAsAbsent) {
  String hay = "C:\\GAMES\\QVX";
  EXPECT_EQ(hay.Find(String("GAMES")), 3);
  EXPECT_EQ(hay.Find(String("")), -1);
  EXPECT_EQ(hay.Find(String("QVXX")), -1);
}

TEST(Text, DeleteAndCut) {
  String t = "\\DOCS";
  t.Delete(0, 1);
  EXPECT_TRUE(t == "DOCS");
  t.Cut(2);
  EXPECT_TRUE(t == "DO");
  t.Cut(10);
  EXPECT_TRUE(t == "DO");
}

}  // namespace
}  // namespace qvx
