/*
 * Drops CAP_DAC_OVERRIDE from this thread's effective set, and restores the saved sets on
 * destruction only when the drop succeeded.
 */
#include "tests/support/permission_bits.h"

#include <sys/syscall.h>
#include <unistd.h>

PermissionBitsBind::PermissionBitsBind() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    active_ = syscall(SYS_capset, &header_, lowered) == 0;
}

PermissionBitsBind::~PermissionBitsBind() {
    if (active_) syscall(SYS_capset, &header_, saved_);
}

// A process that is not root is already bound by permission bits, so active holds there without a
// drop.
bool PermissionBitsBind::active() const { return active_ || ::geteuid() != 0; }
