/*
 * Joins a name to the program's folder as plain text, unchecked.
 */
#include "platform/win/ModuleFolderPath.h"

#include "platform/win/SystemPaths.h"

std::string GetModuleFolderPath(const char* pcName)
{
    std::string kPath = Platform::GetProgramFolder();
    if (pcName)
        kPath += pcName;
    return kPath;
}
