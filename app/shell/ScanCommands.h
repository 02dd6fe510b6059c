#pragma once
// The frame's side of scanning, without windows: the scanner object made
// with the frame, Select Scanner Source, Scan Image (after the document's
// save question, which the frame asks first), the messages handed to the
// scanner, and whether a scanner is there for the commands' enabling.
//
// Scan Image disables the frame and its menus and bars while our scan
// dialog runs; whatever ends the scan (a picture, a cancel, a failure)
// gives them back exactly once.

#include "app/shell/TwainSource.h"

#include <memory>

class CScanCommands
{
public:
    explicit CScanCommands(ITwainFrame& frame,
                           CTwainSource::ManagerFactory factory = CreateScannerManager);
    ~CScanCommands();
    CScanCommands(const CScanCommands&) = delete;
    CScanCommands& operator=(const CScanCommands&) = delete;

    // Frame creation: the scanner is made and initialised with the frame.
    void OnCreate();
    // Select Scanner Source (32794); the frame repaints its toolbar after.
    void OnSelectSource();
    // Scan Image (32795), once the save question let it go on.
    void OnScanImage();
    // Every message of the frame (its DefWindowProc) comes here first.
    BOOL ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The frame's destruction: the source and the manager are closed.
    void OnDestroy();

    // m_bHasScannerSource: a default source was found.
    bool HasScannerSource() const { return m_hasScannerSource; }
    // The scanner object, or null; the frame reads the scan's path from it.
    CTwainSource* GetScanner() { return m_scanner.get(); }

private:
    void MakeScanner();
    void UpdateSourceState();

    ITwainFrame& m_frame;
    CTwainSource::ManagerFactory m_factory;
    std::unique_ptr<CTwainSource> m_scanner;
    bool m_hasScannerSource = false;
};
