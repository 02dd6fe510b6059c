/*
 * The constructor makes a uniquely named folder and the destructor deletes it, with the path as
 * the only state between them. Copying is off because two owners would delete the same folder. The
 * path stays empty when the folder could not be made, so a test has to check it before building
 * other paths on it.
 */
#pragma once
// A fresh folder under the temporary folder for one test, removed with all
// it holds when the test ends.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <string>
#include <unistd.h>

class CTempFolder
{
public:
    CTempFolder()
    {
        const char* pcTmp = getenv("TMPDIR");
        std::string strTemplate =
            std::string(pcTmp && *pcTmp ? pcTmp : "/tmp") + "/ostrella-XXXXXX";
        // mkdtemp writes the unique name over the X characters of strTemplate itself, so the path
        // is taken from there, and only on success.
        if (mkdtemp(strTemplate.data()))
            m_strPath = strTemplate;
    }
    ~CTempFolder()
    {
        // FTW_DEPTH visits a folder after its contents, since remove fails on a folder that still
        // holds something. FTW_PHYS keeps the walk from following links out of the folder.
        if (!m_strPath.empty())
            nftw(m_strPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_strPath; }
    std::string operator/(const std::string& strName) const { return m_strPath + "/" + strName; }

    // Writes a file of the given bytes and answers its path.
    std::string WriteFile(const std::string& strName, const std::string& strBytes) const
    {
        std::string strPath = *this / strName;
        std::ofstream kOut(strPath, std::ios::binary);
        kOut.write(strBytes.data(), (std::streamsize)strBytes.size());
        return strPath;
    }

    static std::string ReadFile(const std::string& strPath)
    {
        std::ifstream kIn(strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(kIn), std::istreambuf_iterator<char>());
    }

    static std::string Canonical(const std::string& strPath)
    {
        // With a null buffer realpath allocates the result, which must be freed; a path that does
        // not resolve gives an empty string.
        char* pcReal = realpath(strPath.c_str(), nullptr);
        std::string strReal = pcReal ? pcReal : "";
        free(pcReal);
        return strReal;
    }

private:
    static int RemoveEntry(const char* pcPath, const struct stat*, int, struct FTW*)
    {
        // Zero keeps the walk going even when an entry could not be removed.
        remove(pcPath);
        return 0;
    }

    std::string m_strPath;
};
