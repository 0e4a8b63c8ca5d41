#pragma once
// The build's identity shown in the title bar: the build id (an eight-digit
// date, a hyphen and six hexadecimal digits) and the version text (three
// dot-separated numbers and a build tag in parentheses).

class AppInfo {
public:
    static AppInfo& GetInstance();
    AppInfo();

    // Both build ids become this build's id, both version texts `versionText`
    // (cut to fit).
    void SetVersionText(const char* versionText);

    const char* GetBuildId() const { return buildId; }
    const char* GetVersionText() const { return versionText; }

    // The id of this build, fixed when the build was configured.
    static const char* ThisBuildId();

private:

    char buildId[1024];
    char versionText[1024];
    char buildIdCopy[1024];
    char versionTextCopy[1024];
};
