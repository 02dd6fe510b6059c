#include "app/shell/ColorCommand.h"

#include "app/enhance/QRZVAppView.h"
#include "app/shell/MainFrameCore.h"
#include "engine/core/Image.h"

#include <memory>

CColorCommand::CColorCommand(CMainFrameCore& frame, IColorDialogRunner& dialogs)
    : m_kFrame(frame), m_kDialogs(dialogs)
{
}

void CColorCommand::ShowFailure()
{
    if (IMessageService* messages = m_kFrame.Hosts().m_pMessages)
        messages->ShowMessage("ID_MESSAGE_COLOR_FAILED", {}, "ID_TITTLE_NAME",
                              MB_OK | MB_ICONEXCLAMATION);
}

bool CColorCommand::Run(CColorDialogModel::EKind kind)
{
    CQRZVAppView* view = m_kFrame.Hosts().m_pView;
    if (!view || !view->m_pOriginalImage)
        return false;
    CFrameWaitCursor wait(m_kFrame.Hosts().m_pWindow);
    m_kFrame.m_bColorDialogOpen = 1;
    bool applied = false;
    // The dialog works on the picture without colours; the working picture
    // keeps its own until Ok has a complete replacement.
    auto base = std::make_unique<KD::CImage>();
    if (!view->CopyPicture(view->GetLastStatePicture(), base.get()))
        ShowFailure();
    else
    {
        ColorAdjustment values = m_kFrame.m_kColor;
        if (m_kDialogs.RunColorDialog(kind, base.get(), values) == IDOK)
        {
            const ColorAdjustment previous = m_kFrame.m_kColor;
            m_kFrame.m_kColor = values;
            if (!m_kFrame.ApplyColorSettings(base.get()))
            {
                m_kFrame.m_kColor = previous;
                ShowFailure();
            }
            // Colours the display cannot show (the view has told the user)
            // are not applied.
            else if (!view->ReplaceWorkingPicture(std::move(base)))
                m_kFrame.m_kColor = previous;
            else
            {
                view->m_bModified = 1;
                // A marked print area is cut again, so that it prints in the
                // colours the screen shows.
                if (view->m_bPrintAreaSet)
                    view->SetPrintArea(view->m_rcPrintArea);
                if (IDisplayTarget* display = m_kFrame.Hosts().m_pDisplay)
                    display->SetCanvasSize(view->m_pWorkingImage->m_kPixels.m_iWidth,
                                           view->m_pWorkingImage->m_kPixels.m_iHeight, 0);
                applied = true;
            }
        }
    }
    m_kFrame.m_bColorDialogOpen = 0;
    return applied;
}
