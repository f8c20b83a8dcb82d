/*
 * Checks a list of pointers that may or may not own what it points to. Removing an entry leaves
 * the element alone unless the caller asks for destruction, and a delete function can take the
 * place of the destructor. Elements that log their own destruction show the order and the state of
 * the list at that moment.
 */
#include "WDLPointerList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records its destruction and what the list held at that moment.
struct Tracked
{
  int id;
  std::vector<int>* destroyed;
  // May be null; sizesSeen is then not touched and may be null as well.
  const WDL_PointerList<Tracked>* list;
  std::vector<int>* sizesSeen;
  ~Tracked()
  {
    destroyed->push_back(id);
    if (list)
      sizesSeen->push_back(list->GetSize());
  }
};

TEST(PointerList, AddGetAndIndexBounds)
{
  WDL_PointerList<int> list;
  int a = 1, b = 2;
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(list.Add(&a), &a);
  EXPECT_EQ(list.Add(&b), &b);
  // Null is a valid entry and counts toward the size, so a null from Get can mean a stored null or
  // an index out of range.
  EXPECT_EQ(list.Add(nullptr), nullptr);
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.Get(1), &b);
  EXPECT_EQ(list.Get(3), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.m_hb.GetAllocated(), 4000);
}

TEST(PointerList, InsertClampsThePositionAndMovesTheRestUp)
{
  WDL_PointerList<int> list;
  int a = 1, b = 2, c = 3, d = 4;
  // The list grows as b, then a b, then a b d, then a b c d, and last a null goes in at 1.
  EXPECT_EQ(list.Insert(5, &b), &b);  // past the end of an empty list: appended
  EXPECT_EQ(list.Insert(-3, &a), &a);
  EXPECT_EQ(list.Insert(2, &d), &d);
  EXPECT_EQ(list.Insert(2, &c), &c);
  EXPECT_EQ(list.Insert(1, nullptr), nullptr);
  const std::vector<int*> expected = {&a, nullptr, &b, &c, &d};
  ASSERT_EQ(list.GetSize(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(list.Get(i), expected[static_cast<size_t>(i)]) << i;
}

TEST(PointerList, DeleteMovesTheRestDownAndDestroysOnlyWhenTold)
{
  std::vector<int> destroyed;
  WDL_PointerList<Tracked> list;
  for (int i = 0; i < 4; ++i)
    list.Add(new Tracked{i, &destroyed, nullptr, nullptr});
  // Taken before the removal, because afterwards the list no longer knows the element and the test
  // has to delete it.
  Tracked* kept = list.Get(1);
  list.Delete(1);
  list.Delete(0, true);
  list.Delete(7, true);
  EXPECT_EQ(destroyed, std::vector<int>{0});
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list.Get(0)->id, 2);
  EXPECT_EQ(list.Get(1)->id, 3);
  delete kept;
  list.DeleteAllItems(true);
}

TEST(PointerList, DeleteAllItemsDestroysFromTheLastAndShrinksAfterEach)
{
  std::vector<int> destroyed, sizesSeen;
  WDL_PointerList<Tracked> list;
  for (int i = 0; i < 3; ++i)
    list.Add(new Tracked{i, &destroyed, &list, &sizesSeen});
  // The null is removed first and without a destructor call, so element 2 sees a size of 3 and not
  // 4.
  list.Add(nullptr);
  const int allocated = list.m_hb.GetAllocated();
  list.DeleteAllItems(true);
  EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(sizesSeen, (std::vector<int>{3, 2, 1}));  // the element's own entry is still there
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(list.m_hb.GetAllocated(), allocated);
}

TEST(PointerList, DeleteAllItemsWithoutTheFlagLeavesElementsAlone)
{
  std::vector<int> destroyed;
  // Lives on the stack, so a delete by the list would be undefined. It logs to the vector when the
  // test ends, which is why the vector is declared before it.
  Tracked element{5, &destroyed, nullptr, nullptr};
  WDL_PointerList<Tracked> list;
  list.Add(&element);
  list.DeleteAllItems(false);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_TRUE(destroyed.empty());
}

int sDeletedWith = 0;
void CountingDelete(void* p)
{
  // Read before the delete, since the int is gone afterwards.
  sDeletedWith += *static_cast<int*>(p);
  delete static_cast<int*>(p);
}

TEST(PointerList, DeleteFunctionReplacesTheDestructor)
{
  WDL_PointerList<int> list;
  list.Add(new int(3));
  list.Add(new int(4));
  list.Delete(0, true, CountingDelete);
  list.DeleteAllItems(true, CountingDelete);
  // 3 + 4 = 7 shows that both ways of removing called the function once per element.
  EXPECT_EQ(sDeletedWith, 7);
}
}  // namespace
