#include "app/shell/ScanCommands.h"

CScanCommands::CScanCommands(ITwainFrame& frame, CTwainSource::ManagerFactory factory)
    : m_frame(frame), m_factory(std::move(factory))
{
}

CScanCommands::~CScanCommands()
{
    OnDestroy();
}

void CScanCommands::MakeScanner()
{
    if (m_scanner)
        m_scanner->Unload();
    m_scanner = std::make_unique<CTwainSource>(m_factory);
    m_scanner->Init(&m_frame);
    m_hasScannerSource = m_scanner->HasDefaultSource() != FALSE;
}

void CScanCommands::UpdateSourceState()
{
    m_hasScannerSource = m_scanner && m_scanner->HasDefaultSource();
}

void CScanCommands::OnCreate()
{
    MakeScanner();
}

void CScanCommands::OnSelectSource()
{
    if (!m_scanner)
        MakeScanner();
    m_scanner->SelectSource();
    UpdateSourceState();
}

void CScanCommands::OnScanImage()
{
    MakeScanner();
    if (!m_hasScannerSource)
    {
        m_frame.ShowTwainMessage("ID_MESSAGE_TWAIN", {});
        return;
    }
    m_frame.EnableFrameWindow(false);
    m_frame.OnTwainEnableUI(false);
    if (m_scanner->Acquire())
        return; // our scan dialog runs; its end gives the frame back
    // A cancel, or a source that could not be opened or shown: the frame
    // must not stay disabled.
    m_frame.EnableFrameWindow(true);
    m_frame.OnTwainEnableUI(true);
    if (!m_scanner->IsCancelled())
    {
        const TW_UINT16 condition = m_scanner->GetCondition();
        m_frame.ShowTwainMessage(CTwainSource::GetConditionTextKey(condition),
                                 CTwainSource::GetConditionTextArgs(condition));
    }
}

BOOL CScanCommands::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_scanner)
        return FALSE;
    BOOL handled = m_scanner->ProcessMessage(message, wParam, lParam);
    // A new device list: asked again only while no source is open, whose
    // identity the question would replace.
    if (m_scanner && !m_scanner->IsSourceOpen() && m_scanner->TakeSourcesChanged())
    {
        UpdateSourceState();
        m_frame.OnTwainSourcesChanged();
        handled = TRUE;
    }
    return handled;
}

void CScanCommands::OnDestroy()
{
    if (m_scanner)
        m_scanner->Unload();
    m_scanner.reset();
    m_hasScannerSource = false;
}
