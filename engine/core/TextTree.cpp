/*
 * Collects lines in a tree and gives them out as a file or as one string, both by the same walk:
 * own lines first, then each child by recursion. A child's lines therefore come after those of its
 * parent, even the ones added once the child was attached.
 */
#include "engine/core/TextTree.h"

#include <cstdarg>

CTextTree::~CTextTree() = default;

bool CTextTree::AddLine(const char* pcText)
{
    if (!pcText)
        return false;
    m_kLines.emplace_back(pcText);
    return true;
}

bool CTextTree::AddLine(const std::string& kText)
{
    m_kLines.push_back(kText);
    return true;
}

bool CTextTree::AddFormattedLine(const char* pcFormat, ...)
{
    if (!pcFormat)
        return false;
    char acBuffer[FORMAT_BUFFER_SIZE];
    va_list kArgs;
    va_start(kArgs, pcFormat);
    // vsnprintf keeps at most 4095 characters plus the closing zero and returns the length it
    // wanted, so only a negative result means failure; a cut line is still added.
    int iWritten = std::vsnprintf(acBuffer, sizeof(acBuffer), pcFormat, kArgs);
    va_end(kArgs);
    if (iWritten < 0)
        return false;
    m_kLines.emplace_back(acBuffer);
    return true;
}

// A null child is dropped, which lets Write and GetText follow each pointer without a test.
void CTextTree::AddChild(std::unique_ptr<CTextTree> pkChild)
{
    if (pkChild)
        m_kChildren.push_back(std::move(pkChild));
}

bool CTextTree::Write(FILE* pkFile)
{
    for (const std::string& kLine : m_kLines)
        std::fprintf(pkFile, "%s\n", kLine.c_str());
    for (const auto& pkChild : m_kChildren)
        pkChild->Write(pkFile);
    return true;
}

bool CTextTree::WriteFile(const std::string& kPath)
{
    return WriteFile(kPath.c_str());
}

bool CTextTree::WriteFile(const char* pcPath)
{
    if (!pcPath)
        return false;
    // Text mode is plain on this platform: pages keep LF line ends.
    FILE* pkFile = std::fopen(pcPath, "wt");
    if (!pkFile)
        return false;
    Write(pkFile);
    return std::fclose(pkFile) == 0;
}

std::string CTextTree::GetText() const
{
    std::string kText;
    for (const std::string& kLine : m_kLines)
    {
        kText += kLine;
        kText += '\n';
    }
    for (const auto& pkChild : m_kChildren)
        kText += pkChild->GetText();
    return kText;
}
