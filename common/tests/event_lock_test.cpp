// The event lock counts holds, and never below zero: a release with
// nothing held must not leave a debt that swallows the next hold.
#include "common/event_lock.h"

#include <gtest/gtest.h>

namespace uescape {
namespace {

TEST(EventLock, ReleasingWhatIsNotHeldLeavesTheNextHoldInForce) {
  ASSERT_FALSE(EventLockHeld());
  ReleaseEventLock();
  ReleaseEventLock();
  HoldEventLock();
  EXPECT_TRUE(EventLockHeld());
  ReleaseEventLock();
  EXPECT_FALSE(EventLockHeld());
}

TEST(EventLock, IsHeldUntilEveryHoldIsReleased) {
  HoldEventLock();
  HoldEventLock();
  ReleaseEventLock();
  EXPECT_TRUE(EventLockHeld());
  ReleaseEventLock();
  EXPECT_FALSE(EventLockHeld());
}

}  // namespace
}  // namespace uescape
