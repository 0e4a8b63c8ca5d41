/*
 * Keeps the build id and version text in fixed 1,024-byte buffers, each held twice; SetVersionText
 * replaces all four, and the instance comes from the current owner's parts.
 */
#include "engine/base/app_info.h"

#include "engine/base/base_parts.h"

#include <cstdio>
#include <cstring>

#ifndef CM_BUILD_ID
#define CM_BUILD_ID "00000000-000000"
#endif

namespace {

// snprintf cuts longer text to 1,023 characters plus the terminator; a null source gives the empty
// text.
void CopyText(char (&to)[1024], const char* from) { std::snprintf(to, sizeof to, "%s", from ? from : ""); }

}  // namespace

AppInfo::AppInfo() {
    CopyText(buildId, "not-set");
    CopyText(versionText, "");
    CopyText(buildIdCopy, "not-set");
    CopyText(versionTextCopy, "");
}

AppInfo& AppInfo::GetInstance() { return *CurrentBaseParts().appInfo; }

const char* AppInfo::ThisBuildId() { return CM_BUILD_ID; }

void AppInfo::SetVersionText(const char* text) {
    CopyText(buildId, ThisBuildId());
    CopyText(buildIdCopy, ThisBuildId());
    CopyText(versionText, text);
    CopyText(versionTextCopy, text);
}
