#pragma once
// Lines of text with child trees, written depth first: the container the
// HTML pages are built in.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CTextTree
{
public:
    CTextTree() = default;
    CTextTree(const CTextTree&) = delete;
    CTextTree& operator=(const CTextTree&) = delete;
    virtual ~CTextTree();

    // Replaces the file; false when it cannot be opened, else whether
    // closing succeeded.
    virtual bool WriteFile(const std::string& kPath);
    virtual bool WriteFile(const char* pcPath);
    // Every line followed by a line feed, then every child tree in order.
    virtual bool Write(FILE* pkFile);

    // False, adding nothing, for no text.
    bool AddLine(const char* pcText);
    bool AddLine(const std::string& kText);
    // printf rules; the result is bounded by a fixed buffer (longer text is
    // cut there, never written past it).
    bool AddFormattedLine(const char* pcFormat, ...) __attribute__((format(printf, 2, 3)));

    // The tree takes the child.
    void AddChild(std::unique_ptr<CTextTree> pkChild);

    const std::vector<std::string>& GetLines() const { return m_kLines; }
    size_t GetChildCount() const { return m_kChildren.size(); }
    // Lines of this tree and its children, in writing order.
    std::string GetText() const;

    // Size of the formatting buffer of AddFormattedLine.
    static constexpr size_t FORMAT_BUFFER_SIZE = 4096;

private:
    std::vector<std::string> m_kLines;
    std::vector<std::unique_ptr<CTextTree>> m_kChildren;
};
