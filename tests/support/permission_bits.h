#pragma once
// Makes permission bits bind this thread even when it runs as the
// super-user (as CI does): the capability to override them is taken out of
// the effective set and put back on destruction. `active()` is false where
// the capability could not be dropped.
#include <linux/capability.h>

class PermissionBitsBind {
public:
    PermissionBitsBind();
    ~PermissionBitsBind();
    PermissionBitsBind(const PermissionBitsBind&) = delete;
    PermissionBitsBind& operator=(const PermissionBitsBind&) = delete;
    bool active() const;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};
