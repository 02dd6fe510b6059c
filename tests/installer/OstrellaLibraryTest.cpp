// Checks on the built libOstrella.so itself: what it exports, what it needs,
// and that an installer can call it by name.

#include "installer/Ostrella.h"
#include "platform/win/OleResults.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <set>
#include <sstream>
#include <string>

namespace
{
const char* const LIBRARY = OSTRELLA_LIBRARY_PATH;
} // namespace

TEST(OstrellaLibrary, ExportsExactlyTheThreeFunctions)
{
    std::string strOutput;
    ASSERT_TRUE(TestProgram::Run({"nm", "-D", "--defined-only", LIBRARY}, strOutput)) << strOutput;
    // Each line: value, type, name. Every defined dynamic symbol counts.
    std::set<std::string> kNames;
    std::istringstream kLines(strOutput);
    std::string strLine;
    while (std::getline(kLines, strLine))
    {
        std::istringstream kFields(strLine);
        std::string strValue, strType, strName;
        kFields >> strValue >> strType >> strName;
        if (strName.empty())
            strName = strType; // a symbol without a value
        kNames.insert(strName);
        EXPECT_NE(std::string::npos, std::string("TtWw").find(strType[0]))
            << "not a function: " << strLine;
    }
    std::set<std::string> kExpected = {"KDGetFirstAudioInDevice", "KDGetFirstAudioOutDevice",
                                       "RegisterTypeLibrary"};
    EXPECT_EQ(kExpected, kNames) << strOutput;
}

// Only the system's runtimes and ALSA: none of the other deliverables, no
// engine, no platform layer.
TEST(OstrellaLibrary, NeedsNothingOfTheOtherDeliverables)
{
    std::string strOutput;
    ASSERT_TRUE(TestProgram::Run({"readelf", "-d", LIBRARY}, strOutput)) << strOutput;
    std::set<std::string> kNeeded;
    std::istringstream kLines(strOutput);
    std::string strLine;
    while (std::getline(kLines, strLine))
    {
        if (strLine.find("(NEEDED)") == std::string::npos)
            continue;
        size_t uiOpen = strLine.find('[');
        size_t uiClose = strLine.find(']', uiOpen);
        ASSERT_NE(std::string::npos, uiClose) << strLine;
        kNeeded.insert(strLine.substr(uiOpen + 1, uiClose - uiOpen - 1));
    }
    EXPECT_TRUE(kNeeded.count("libasound.so.2")) << strOutput;
    const char* const apcAllowed[] = {"libasound.so.", "libc.so.",     "libm.so.",
                                      "libstdc++.so.", "libgcc_s.so.", "libasan.so.",
                                      "libubsan.so.",  "ld-linux"};
    for (const std::string& strLib : kNeeded)
    {
        bool bAllowed = std::any_of(std::begin(apcAllowed), std::end(apcAllowed),
                                    [&](const char* pc) { return strLib.rfind(pc, 0) == 0; });
        EXPECT_TRUE(bAllowed) << "needs " << strLib;
    }
}

// Loaded the way an installer loads it, the functions are found by their
// plain names and answer.
TEST(OstrellaLibrary, FunctionsAreCalledByName)
{
    void* pvLibrary = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, pvLibrary) << dlerror();
    auto pfnRegister = (HRESULT(*)(const char*))dlsym(pvLibrary, "RegisterTypeLibrary");
    auto pfnIn = (int (*)(char*))dlsym(pvLibrary, "KDGetFirstAudioInDevice");
    auto pfnOut = (int (*)(char*))dlsym(pvLibrary, "KDGetFirstAudioOutDevice");
    ASSERT_NE(nullptr, pfnRegister);
    ASSERT_NE(nullptr, pfnIn);
    ASSERT_NE(nullptr, pfnOut);
    EXPECT_EQ(E_INVALIDARG, pfnRegister(nullptr));
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, pfnRegister("/no/such/file.tlb"));
    EXPECT_EQ(0, pfnIn(nullptr));
    char acName[32] = {};
    int iFound = pfnOut(acName);
    EXPECT_TRUE(iFound == 0 || (iFound == 1 && acName[31] == 0));
    EXPECT_EQ(nullptr, dlsym(pvLibrary, "GetWaveDeviceSource"));
    EXPECT_EQ(nullptr, dlsym(pvLibrary, "_Z19SetWaveDeviceSourceP17CWaveDeviceSource"));
    EXPECT_EQ(0, dlclose(pvLibrary));
}
