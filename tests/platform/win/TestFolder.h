#pragma once
// Helpers of the settings and instance tests: a fresh folder removed with
// all it holds when the test ends, and an environment variable set for the
// length of a test.

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

class CTestFolder
{
public:
    CTestFolder()
    {
        const char* pcTmp = getenv("TMPDIR");
        std::string kTemplate = std::string(pcTmp && *pcTmp ? pcTmp : "/tmp") + "/plnx-XXXXXX";
        if (mkdtemp(kTemplate.data()))
            m_kPath = kTemplate;
    }
    ~CTestFolder()
    {
        if (!m_kPath.empty())
        {
            // Put back what a test closed, so that everything can go.
            chmod(m_kPath.c_str(), 0700);
            nftw(m_kPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    const std::string& Path() const { return m_kPath; }
    std::string operator/(const std::string& kName) const { return m_kPath + "/" + kName; }

    std::string Write(const std::string& kName, const std::string& kBytes) const
    {
        std::string kPath = *this / kName;
        std::ofstream kOut(kPath, std::ios::binary);
        kOut.write(kBytes.data(), (std::streamsize)kBytes.size());
        return kPath;
    }

    static std::string Read(const std::string& kPath)
    {
        std::ifstream kIn(kPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(kIn), std::istreambuf_iterator<char>());
    }

    // How many entries the folder holds (temporary files left behind show
    // up here).
    int CountEntries(const std::string& kSub = "") const;

private:
    static int RemoveEntry(const char* pcPath, const struct stat*, int, struct FTW*)
    {
        remove(pcPath);
        return 0;
    }

    std::string m_kPath;
};

inline int CTestFolder::CountEntries(const std::string& kSub) const
{
    DIR* pkDir = opendir((kSub.empty() ? m_kPath : *this / kSub).c_str());
    if (!pkDir)
        return -1;
    int nCount = 0;
    while (struct dirent* pkEntry = readdir(pkDir))
    {
        std::string kName = pkEntry->d_name;
        if (kName != "." && kName != "..")
            ++nCount;
    }
    closedir(pkDir);
    return nCount;
}

class CEnvOverride
{
public:
    // A null value unsets the variable.
    CEnvOverride(const char* pcName, const char* pcValue) : m_kName(pcName)
    {
        if (const char* pcOld = getenv(pcName))
            m_kOld = pcOld;
        if (pcValue)
            setenv(pcName, pcValue, 1);
        else
            unsetenv(pcName);
    }
    ~CEnvOverride()
    {
        if (m_kOld)
            setenv(m_kName.c_str(), m_kOld->c_str(), 1);
        else
            unsetenv(m_kName.c_str());
    }
    CEnvOverride(const CEnvOverride&) = delete;
    CEnvOverride& operator=(const CEnvOverride&) = delete;

private:
    std::string m_kName;
    std::optional<std::string> m_kOld;
};
