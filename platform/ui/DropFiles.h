#pragma once
// Files dropped from the desktop. A window that accepts drops
// (CWnd::DragAcceptFiles) gets WM_DROPFILES with an HDROP in wParam for every
// drop of local files; the handler reads the paths with DragQueryFile.
//
// Where this differs from Win32: the layer owns the drop block and frees it
// when WM_DROPFILES returns, so DragFinish only marks it finished and a block
// must not be kept past the message. Paths are UTF-8; only local files are
// delivered (a drop of anything else is not accepted).

#include "platform/ui/Messages.h"

#include <string>
#include <vector>

class CWnd;
class QWidget;

// The drop block WM_DROPFILES carries.
class CDropFiles
{
public:
    CDropFiles(std::vector<std::string> vecPaths, POINT ptDrop);

    const std::vector<std::string>& GetPaths() const { return m_vecPaths; }
    // The drop point in the client area of the receiving window.
    POINT GetPoint() const { return m_ptDrop; }
    bool IsFinished() const { return m_bFinished; }
    void Finish() { m_bFinished = true; }

private:
    std::vector<std::string> m_vecPaths;
    POINT m_ptDrop;
    bool m_bFinished = false;
};

typedef CDropFiles* HDROP;

// iFile 0xFFFFFFFF: the number of files. Otherwise the length in bytes of
// file iFile without its terminating zero: when pszFile is null the length
// needed, else the length copied into pszFile (at most cch - 1 bytes, cut at
// a whole UTF-8 character, always terminated). 0 for a bad index or block.
UINT DragQueryFile(HDROP hDrop, UINT iFile, char* pszFile, UINT cch);
// The path of file iFile; empty for a bad index or block.
std::string DragQueryFile(HDROP hDrop, UINT iFile);
// The drop point in the receiving window's client area; TRUE for a drop in
// it (always, here: a drop reaches only the window it lands on).
BOOL DragQueryPoint(HDROP hDrop, POINT* pPoint);
void DragFinish(HDROP hDrop);

// Inside the layer: makes the client widget of pWnd take drops of files.
void AcceptDroppedFiles(CWnd* pWnd, QWidget* pClient, bool bAccept);
