#include "WDLHeapBuf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
constexpr int64_t kPage = 4096;
constexpr int64_t kMaxPageExtra = 4 * 1024 * 1024;  // large blocks grow by at most 4 MiB at a time
constexpr int64_t kAllocatorHeader = 96;            // keeps page-granular blocks inside whole pages

// The allocation for n bytes in use: at least half again, at least one granule. All arithmetic is
// 64-bit; the caller refuses results that do not fit the 32-bit size fields.
int64_t AllocationFor(int64_t n, int64_t granul)
{
  int64_t extra = std::max(n / 2, granul);
  if (granul < kPage)
    return n + extra;
  extra = std::min((extra / kPage) * kPage, kMaxPageExtra);
  if (extra == 0)
    extra = kPage;
  return ((n + extra + kAllocatorHeader) / kPage) * kPage - kAllocatorHeader;
}
}  // namespace

WDL_HeapBuf::WDL_HeapBuf(int granularity) : m_granul(std::max(granularity, 1)) {}

WDL_HeapBuf::~WDL_HeapBuf() { std::free(m_buf); }

WDL_HeapBuf::WDL_HeapBuf(const WDL_HeapBuf& other) : m_granul(other.m_granul)
{
  if (other.m_size > 0 && ChangeSize(other.m_size) && m_size == other.m_size)
    std::memcpy(m_buf, other.m_buf, static_cast<size_t>(m_size));
}

WDL_HeapBuf& WDL_HeapBuf::operator=(const WDL_HeapBuf& other)
{
  if (this != &other)
  {
    WDL_HeapBuf copy(other);
    *this = std::move(copy);
  }
  return *this;
}

WDL_HeapBuf::WDL_HeapBuf(WDL_HeapBuf&& other) noexcept
    : m_buf(std::exchange(other.m_buf, nullptr)), m_alloc(std::exchange(other.m_alloc, 0)),
      m_size(std::exchange(other.m_size, 0)), m_granul(other.m_granul)
{
}

WDL_HeapBuf& WDL_HeapBuf::operator=(WDL_HeapBuf&& other) noexcept
{
  if (this != &other)
  {
    std::free(m_buf);
    m_buf = std::exchange(other.m_buf, nullptr);
    m_alloc = std::exchange(other.m_alloc, 0);
    m_size = std::exchange(other.m_size, 0);
    m_granul = other.m_granul;
  }
  return *this;
}

bool WDL_HeapBuf::Reallocate(int64_t newAlloc, int newSize)
{
  if (newAlloc > INT32_MAX)
    return false;
  if (newAlloc == m_alloc)
    return true;
  void* block = std::realloc(m_buf, static_cast<size_t>(newAlloc));
  if (!block)
  {
    // realloc may fail where a fresh block and a copy succeed.
    block = std::malloc(static_cast<size_t>(newAlloc));
    if (!block)
      return false;
    if (m_buf)
      std::memcpy(block, m_buf, static_cast<size_t>(std::min(m_size, newSize)));
    std::free(m_buf);
  }
  m_buf = block;
  m_alloc = static_cast<int>(newAlloc);
  return true;
}

void* WDL_HeapBuf::ChangeSize(int newSize, bool resizeDown)
{
  const int n = std::max(newSize, 0);
  if (n == m_size)
    return newSize > 0 ? m_buf : nullptr;

  int64_t shrinkBelow = 0;
  if (resizeDown && n < m_size)
  {
    shrinkBelow = std::min(static_cast<int64_t>(m_alloc) - 4 * static_cast<int64_t>(m_granul),
                           static_cast<int64_t>(m_alloc / 2));
    shrinkBelow = std::max<int64_t>(shrinkBelow, 1);
  }

  if (n > m_alloc || n < shrinkBelow)
  {
    if (n == 0)
    {
      std::free(m_buf);
      m_buf = nullptr;
      m_alloc = 0;
      m_size = 0;
      return nullptr;
    }
    if (!Reallocate(AllocationFor(n, m_granul), n))
      return m_size ? m_buf : nullptr;
  }

  m_size = n;
  return newSize > 0 ? m_buf : nullptr;
}
