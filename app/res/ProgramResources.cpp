/*
 * Gathers the dialog, bitmap, string and icon lists into one table and registers it as the module
 * whose handle becomes the program's instance handle. The table holds bare pointers and counts, so
 * each list must stay in place for as long as the program runs.
 */
#include "app/res/ProgramResources.h"

#include "app/res/ResourceIds.h"

namespace
{
const SStringResource kStrings[] = {
    {IDS_COMPANY_NAME, "Tarvel"},
    {IDS_PRODUCT_NAME, "Plennix"},
    {IDS_PRODUCT_VERSION, "1.0"},
    {AFX_IDS_APP_TITLE, "Plennix"},
    // The enhancement commands' prompts; the toolbar labels its button with
    // the text after the line break.
    {IDS_COMMAND_BOOK_PANEL, "Open the book enhancement panel\nOrlenta"},
    {IDS_COMMAND_BOARD_PANEL, "Open the whiteboard enhancement panel\nSkivane"},
};
} // namespace

std::span<const SStringResource> ProgramStrings()
{
    return kStrings;
}

const SResourceTable& GetProgramResourceTable()
{
    // Filled once, on the first call; the registered address therefore stays valid and the same.
    static const SResourceTable table = []
    {
        SResourceTable t;
        t.ppDialogs = ProgramDialogTemplates().data();
        t.nDialogs = (UINT)ProgramDialogTemplates().size();
        t.pBitmaps = ProgramBitmaps().data();
        t.nBitmaps = (UINT)ProgramBitmaps().size();
        t.pStrings = ProgramStrings().data();
        t.nStrings = (UINT)ProgramStrings().size();
        t.pIcons = ProgramIcons().data();
        t.nIcons = (UINT)ProgramIcons().size();
        return t;
    }();
    return table;
}

HINSTANCE InstallProgramResources()
{
    // Registration happens on the first call only, while the instance handle is set again on each
    // call.
    static const HINSTANCE program = RegisterResourceTable(&GetProgramResourceTable(), "Plennix");
    AfxSetInstanceHandle(program);
    return program;
}
