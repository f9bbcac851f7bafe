// A configuration look-up allocates nothing once the configuration is loaded.
// This file replaces the global allocation functions of the whole shell test
// program; they only count while a thread turns counting on, and otherwise
// behave as the standard ones.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/ConfigKeys.h"
#include "core/GetPlist.h"
#include "launch/AppDelegate.h"
#include "support/TestContext.h"

// GCC sees the inlined replacement pair as malloc/delete and warns of a
// mismatch that is not there: new and delete here both use malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (t_counting) ++t_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (t_counting) ++t_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Counting {
  Counting() {
    t_allocations = 0;
    t_counting = true;
  }
  ~Counting() { t_counting = false; }
  long count() const { return t_allocations; }
};

}  // namespace

TEST(GetPlistAlloc, LookUpsAllocateNothing) {
  qvb::test::TestContext t;
  qvb::fnd::Value dic = qvb::fnd::Value::object();
  std::vector<std::string> keys;
  for (const auto& k : qvb::ConfigKeys::all()) {
    keys.emplace_back(k.name);
    dic[keys.back()] = "value of " + keys.back();
  }
  dic["CheckVersionURL"] = nullptr;
  qvb::AppDelegate::shared().setPlistDic(std::move(dic));
  ASSERT_NE(qvb::GetPlist::getObjectFormKey("MainUrl"), nullptr);

  size_t found = 0;
  long allocations = 0;
  {
    Counting counting;
    for (int round = 0; round < 3; ++round) {
      for (const auto& k : keys) found += qvb::GetPlist::getObjectFormKey(k) != nullptr;
      found += qvb::GetPlist::getObjectFormKey("not a key") != nullptr;
      found += qvb::GetPlist::getObjectFormKey("longclick browser_ open") != nullptr;
      found += qvb::GetPlist::getDicWithPlist() != nullptr;
    }
    allocations = counting.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(found, 3 * (keys.size() - 1 + 1 + 1));
}

TEST(GetPlistAlloc, TheCounterSeesAllocations) {
  long allocations = 0;
  {
    Counting counting;
    auto* s = new std::string(100, 'x');
    delete s;
    allocations = counting.count();
  }
  EXPECT_GE(allocations, 1);
}
