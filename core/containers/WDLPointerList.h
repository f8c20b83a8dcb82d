#pragma once
// A list of object pointers on a growable buffer of granularity 4096. Whether the list owns its
// elements is decided per call: it deletes an element only when a call says so, never on its own.

#include "WDLHeapBuf.h"

#include <cstring>

template <class T>
class WDL_PointerList
{
public:
  using DeleteFunction = void (*)(void*);

  WDL_PointerList() : m_hb(4096) {}

  // [any-thread] Appends and returns the pointer; null (nothing stored) when memory ran out.
  T* Add(T* item)
  {
    const int64_t wanted = ((static_cast<int64_t>(m_hb.GetSize()) + 7) / 8) * 8 + 8;
    if (wanted > INT32_MAX)
      return nullptr;
    m_hb.ChangeSize(static_cast<int>(wanted));
    if (m_hb.GetSize() != wanted)
      return nullptr;
    Items()[GetSize() - 1] = item;
    return item;
  }

  // [any-thread] Inserts the pointer before position index (clamped to 0..GetSize()) and returns
  // it; null (nothing stored) when memory ran out.
  T* Insert(int index, T* item)
  {
    const int count = GetSize();
    Add(item);
    if (GetSize() != count + 1)
      return nullptr;
    index = index < 0 ? 0 : (index > count ? count : index);
    T** items = Items();
    std::memmove(items + index + 1, items + index, sizeof(T*) * static_cast<size_t>(count - index));
    items[index] = item;
    return item;
  }

  // [any-thread] The element, or null when the index is outside 0..GetSize() - 1.
  T* Get(int index) const
  {
    if (index < 0 || index >= GetSize())
      return nullptr;
    return Items()[index];
  }

  int GetSize() const { return m_hb.GetSize() / static_cast<int>(sizeof(T*)); }  // [any-thread]

  // [any-thread] Removes the entry; with deleteItem set the element is destroyed first (by
  // deleteFunction when given). Indices outside the list are ignored.
  void Delete(int index, bool deleteItem = false, DeleteFunction deleteFunction = nullptr)
  {
    const int count = GetSize();
    if (index < 0 || index >= count)
      return;
    T** items = Items();
    if (deleteItem)
      Destroy(items[index], deleteFunction);
    std::memmove(items + index, items + index + 1,
                 sizeof(T*) * static_cast<size_t>(count - index - 1));
    m_hb.ChangeSize(static_cast<int>(sizeof(T*)) * (count - 1));
  }

  // [any-thread] Empties the list, keeping its block. With deleteItem set the elements are destroyed
  // from the last to the first, the list shrinking after each, so a destructor that looks at the
  // list sees only the elements before it.
  void DeleteAllItems(bool deleteItem = false, DeleteFunction deleteFunction = nullptr)
  {
    if (deleteItem)
    {
      for (int i = GetSize() - 1; i >= 0; --i)
      {
        T* item = Items()[i];
        if (item)
          Destroy(item, deleteFunction);
        m_hb.ChangeSize(static_cast<int>(sizeof(T*)) * i);
      }
    }
    m_hb.ChangeSize(0);
  }

  WDL_HeapBuf m_hb;

private:
  T** Items() const { return static_cast<T**>(m_hb.Get()); }

  static void Destroy(T* item, DeleteFunction deleteFunction)
  {
    if (deleteFunction)
      deleteFunction(item);
    else
      delete item;
  }
};
