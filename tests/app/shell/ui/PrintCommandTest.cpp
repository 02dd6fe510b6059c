// The frame's Print command with the built libHalvesk.so from the program's
// folder. Its dialogs run in the library's own build of the window layer,
// so they are driven here through Qt, by their titles and texts.
#include "app/shell/ui/PrintCommand.h"

#include "app/res/ProgramResources.h"
#include "app/shell/PrinterSetupProfile.h"
#include "engine/core/Image.h"
#include "localization/Localization.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/TempFolder.h"
#include "support/TestScheduler.h"

#include <QMessageBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace
{
// The program's picture kept as the program keeps it: in temporary-file
// storage.
std::unique_ptr<KD::CImage> WorkingPicture()
{
    auto picture = std::make_unique<KD::CImage>(PS_TEMPFILE);
    picture->Create(300, 200, PF_BGR24);
    picture->Fill(0x2080C0);
    // Both resolutions are set together, so 300 x 200 pixels at 100 dpi make a picture of 3 x 2
    // inches.
    picture->m_kPixels.m_iDpiX = picture->m_kPixels.m_iDpiY = 100;
    return picture;
}

// The language is fixed to English because the tests find windows and buttons by their English
// titles and texts.
std::unique_ptr<CKDLocalization> English()
{
    auto localization = std::make_unique<CKDLocalization>();
    localization->SetFile(std::string(PLENNIX_BIN_DIR) + "language.txt");
    localization->SetLanguage("ENGLISH");
    return localization;
}

// Finds the combo box by an entry it holds, not by what is selected in it. Comparing the result
// with that same entry therefore tells whether it is the current choice. Without such a combo box
// the result is empty, so the comparison fails instead of crashing.
QString CurrentText(QWidget* window, const QString& item)
{
    QComboBox* combo = QtDriving::ComboWithItem(window, item);
    return combo ? combo->currentText() : QString();
}

// The cast gives null for a missing button as well as for one that is not a radio button, and both
// count as not checked.
bool Checked(QWidget* window, const QString& text)
{
    auto* radio = qobject_cast<QRadioButton*>(QtDriving::Button(window, text));
    return radio && radio->isChecked();
}

class PrintCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallProgramResources();
        m_spProfile = std::make_shared<CSettingsStore>(m_kProfileFolder / "profile", false);
    }

    // Declared before the store, so the folder is destroyed after this fixture has let go of its
    // store. A test can open a second store on the same path to play a restarted program.
    CTempFolder m_kProfileFolder;
    std::shared_ptr<CSettingsStore> m_spProfile;
};
} // namespace

// Two ways to fail are tried: a folder without the library, and one where a plain text file bears
// the library's name. Both must end in the same message, with the caller's printer setup left
// exactly as it was.
TEST_F(PrintCommandTest, ALibraryThatCannotBeLoadedIsToldAndTouchesNothing)
{
    CTempFolder empty;
    CTempFolder foreign;
    FILE* file = fopen((foreign / "libHalvesk.so").c_str(), "wb");
    ASSERT_NE(nullptr, file);
    fputs("not a library", file);
    fclose(file);
    auto picture = WorkingPicture();
    for (const CTempFolder* folder : {&empty, &foreign})
    {
        _PRINTER_SETUP setup;
        setup.strPrinterName = "PlennixPS";
        setup.nCopies = 3;
        setup.pDevMode = DevModeCreate("PlennixPS", {});
        setup.bDevModeValid = 1;
        // A byte copy of the whole device mode block. Together with the pointer kept below it
        // shows that Run neither swapped the block for another nor changed anything inside it.
        const std::vector<unsigned char> before((unsigned char*)setup.pDevMode,
                                                (unsigned char*)setup.pDevMode +
                                                    DevModeBytes(setup.pDevMode));
        const DEVMODE* devMode = setup.pDevMode;
        CMessageRecorder messages;
        // Starts at 7, which is neither the 1 seen while a dialog is open nor the 0 expected
        // afterwards, so the later check proves that Run really wrote the flag.
        int printing = 7;
        CPrintCommand command(folder->Folder(), m_spProfile);
        EXPECT_EQ(CPrintCommand::PRINT_LOAD_FAILED,
                  command.Run({picture.get(), nullptr, false, false, ""}, setup, nullptr, nullptr,
                              printing));
        ASSERT_EQ(1u, messages.Messages().size());
        EXPECT_EQ("Halvesk Load Fail!", messages.Messages()[0].text);
        EXPECT_EQ("Plennix", messages.Messages()[0].caption);
        EXPECT_EQ(MB_OK, messages.Messages()[0].type);
        EXPECT_EQ(0, printing);
        // The resource handle must be back on the program itself after a failed load, or later
        // lookups would go to the wrong module.
        EXPECT_EQ(AfxGetInstanceHandle(), AfxGetResourceHandle());
        EXPECT_EQ(devMode, setup.pDevMode);
        EXPECT_EQ(3, setup.nCopies);
        EXPECT_EQ(0, memcmp(before.data(), setup.pDevMode, before.size()));
        // Each round creates its own device mode block, so each round releases it.
        PrinterSetupRelease(setup);
    }
}

// A picture that no storage can hold a copy of (its shape past what a
// picture may take; the rows it claims are never read) is not printed, and
// the user is told so and why, in a box of its own.
TEST_F(PrintCommandTest, APictureThatCannotBeHeldIsToldAndOpensNoDialog)
{
    auto localization = English();
    unsigned char rows[16] = {};
    KD::CImage tooLarge(PS_HEAP);
    // The header claims 30000 x 30000 pixels of 3 bytes, 2,700,000,000 bytes in all, while just 16
    // bytes lie behind it. The picture must be turned down from its shape alone, before a row is
    // touched.
    PixelBufferWrap(&tooLarge.m_kPixels, 30000, 30000, PF_BGR24, 0, rows);
    _PRINTER_SETUP setup;
    setup.nCopies = 3;
    int printing = 0;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool looked = false;
    // Queued before Run is called, because Run blocks while its box is open and this function can
    // then do nothing itself. The queued step runs inside the box's event loop, reads the box and
    // closes it.
    QtDriving::Soon(
        [&]
        {
            // Set before the search, so the wait at the end of the test also finishes when no box
            // turns up.
            looked = true;
            QMessageBox* box = nullptr;
            ASSERT_TRUE(QtDriving::WaitFor([&] { return (box = QtDriving::FindMessageBox()); }));
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            GrabScreenshot(box, "print-picture-not-held");
            box->accept();
        });
    // The box comes up for real.
    MessageBoxResponder answering = SetMessageBoxResponder(nullptr);
    CPrintCommand command(PLENNIX_BIN_DIR, m_spProfile);
    EXPECT_EQ(CPrintCommand::PRINT_REFUSED,
              command.Run({&tooLarge, nullptr, false, false, "Orlenta"}, setup, nullptr,
                          localization.get(), printing));
    // Puts the earlier responder back before any check that could leave the test, so later tests
    // get their answers without a real box.
    SetMessageBoxResponder(std::move(answering));
    // Without a box the look happens only now; it is over before this ends.
    ASSERT_TRUE(QtDriving::WaitFor([&] { return looked; }));
    EXPECT_EQ("The picture could not be printed.\nAvailable memory is low. Orlenta may run slowly "
              "or fail to finish.\nClose other programs to free memory.",
              text.toStdString());
    EXPECT_EQ("Plennix", title.toStdString());
    EXPECT_EQ(QMessageBox::Warning, icon);
    EXPECT_EQ(nullptr, QtDriving::FindWindow("Print Preview"));
    EXPECT_EQ(0, printing);
    // A refusal leaves the caller's setup alone: the copies stay at 3 and no device mode is marked
    // valid.
    EXPECT_EQ(3, setup.nCopies);
    EXPECT_EQ(0, setup.bDevModeValid);
}

// The area is used when three things hold together: it exists, it is marked and it is selected.
// Each of the last three rows takes away one of them, and none of those may use the area.
TEST_F(PrintCommandTest, ThePrintAreaGoesAlongOnlyWhenMarkedAndSelected)
{
    KD::CImage area;
    struct SCase
    {
        KD::CImage* printArea;
        bool mode;
        bool selected;
        bool used;
    };
    const SCase cases[] = {
        {&area, true, true, true},
        {&area, false, true, false},
        {&area, true, false, false},
        {nullptr, true, true, false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.used,
                  CPrintCommand::UsesPrintArea({nullptr, c.printArea, c.selected, c.mode, ""}));
}

// Two prints and a restart: the printer, paper and orientation chosen in
// the first print's page setting are where the second print and the next
// run open; a damaged stored record is ignored.
TEST_F(PrintCommandTest, ChoicesLastFromPrintToPrintAndThroughTheProfile)
{
    REQUIRE_TEST_SCHEDULER(folder);
    auto localization = English();
    auto picture = WorkingPicture();
    // No print area is given, and the same pictures serve each run, so differences between the
    // runs come from the setup and the profile.
    const CPrintCommand::SPictures pictures = {picture.get(), nullptr, false, false, ""};
    _PRINTER_SETUP setup;
    int printing = 0;
    QString paper;

    // First print: a queue, a paper that is not its first, landscape.
    QtDriving::Soon(
        [&]
        {
            QWidget* preview = QtDriving::WaitForWindow("Print Preview");
            ASSERT_NE(nullptr, preview);
            EXPECT_EQ(1, printing);
            // The handler for the inner dialog has to be queued before the button is clicked. The
            // click opens Print Setup and returns when that dialog has closed, so a handler queued
            // later would come too late.
            QtDriving::Soon(
                [&]
                {
                    QWidget* setting = QtDriving::WaitForWindow("Print Setup");
                    ASSERT_NE(nullptr, setting);
                    ASSERT_TRUE(QtDriving::Choose(
                        QtDriving::ComboWithItem(setting, TestScheduler::PS_QUEUE),
                        TestScheduler::PS_QUEUE));
                    // The paper box is recognised by its A4 entry. It must hold more than one
                    // entry, because the last one is chosen and has to differ from the first for
                    // the later checks to mean anything.
                    QComboBox* sizes = QtDriving::ComboWithItem(setting, "A4");
                    ASSERT_NE(nullptr, sizes);
                    ASSERT_GT(sizes->count(), 1);
                    paper = sizes->itemText(sizes->count() - 1);
                    ASSERT_TRUE(QtDriving::Choose(sizes, paper));
                    QtDriving::Button(setting, "Landscape")->click();
                    QtDriving::Button(setting, "OK")->click();
                });
            QtDriving::Button(preview, "Print Setting")->click();
            // The preview is cancelled and nothing is printed, yet the choices confirmed in Print
            // Setup must still reach the setup and the profile.
            QtDriving::Button(preview, "Cancel")->click();
        });
    CPrintCommand first(PLENNIX_BIN_DIR, m_spProfile);
    ASSERT_EQ(CPrintCommand::PRINT_DIALOG_RAN,
              first.Run(pictures, setup, nullptr, localization.get(), printing));
    EXPECT_EQ(0, printing);
    EXPECT_EQ(AfxGetInstanceHandle(), AfxGetResourceHandle());
    ASSERT_EQ(1, setup.bDevModeValid);
    EXPECT_EQ(TestScheduler::PS_QUEUE, setup.strPrinterName);
    EXPECT_EQ(paper.toStdString(), setup.strPaperSize);
    EXPECT_EQ(DMORIENT_LANDSCAPE, setup.nOrientation);

    // The next print, and the next run with a fresh record, open on them.
    auto expectOpensOnTheChoices = [&]
    {
        // Calling this merely queues the checks, so it must come before each Run whose dialog it
        // is to inspect.
        QtDriving::Soon(
            [&]
            {
                QWidget* preview = QtDriving::WaitForWindow("Print Preview");
                ASSERT_NE(nullptr, preview);
                EXPECT_EQ(paper, CurrentText(preview, paper));
                EXPECT_TRUE(Checked(preview, "Landscape"));
                QtDriving::Soon(
                    [&]
                    {
                        QWidget* setting = QtDriving::WaitForWindow("Print Setup");
                        ASSERT_NE(nullptr, setting);
                        EXPECT_EQ(TestScheduler::PS_QUEUE,
                                  CurrentText(setting, TestScheduler::PS_QUEUE).toStdString());
                        // Left with Cancel, so looking at the page setting does not alter the
                        // choices under test.
                        QtDriving::Button(setting, "Cancel")->click();
                    });
                QtDriving::Button(preview, "Print Setting")->click();
                QtDriving::Button(preview, "Cancel")->click();
            });
    };
    expectOpensOnTheChoices();
    ASSERT_EQ(CPrintCommand::PRINT_DIALOG_RAN,
              first.Run(pictures, setup, nullptr, localization.get(), printing));
    EXPECT_EQ(TestScheduler::PS_QUEUE, setup.strPrinterName);
    PrinterSetupRelease(setup);

    // An empty setup and a new store on the same path imitate a restart: the queue and the
    // orientation can come from nowhere but the stored profile.
    _PRINTER_SETUP restarted;
    CPrintCommand next(PLENNIX_BIN_DIR,
                       std::make_shared<CSettingsStore>(m_kProfileFolder / "profile", false));
    expectOpensOnTheChoices();
    ASSERT_EQ(CPrintCommand::PRINT_DIALOG_RAN,
              next.Run(pictures, restarted, nullptr, localization.get(), printing));
    ASSERT_EQ(1, restarted.bDevModeValid);
    EXPECT_EQ(TestScheduler::PS_QUEUE, restarted.strPrinterName);
    EXPECT_EQ(DMORIENT_LANDSCAPE, restarted.nOrientation);
    PrinterSetupRelease(restarted);

    // A damaged stored record: the dialog opens as on a first print.
    const char damaged[] = "PLPS\x01\x00\x00\x00 cut";
    // sizeof passes the complete array with its embedded zeros, 13 bytes, where strlen would stop
    // after 5. The record is written through the fixture's store while the command below holds
    // another one on the same path, so that command has to notice the change.
    ASSERT_EQ(ERROR_SUCCESS, m_spProfile->WriteBinary(PRINTER_SETUP_SECTION, PRINTER_SETUP_VALUE,
                                                      damaged, sizeof(damaged)));
    _PRINTER_SETUP fresh;
    QtDriving::Soon(
        [&]
        {
            QWidget* preview = QtDriving::WaitForWindow("Print Preview");
            ASSERT_NE(nullptr, preview);
            EXPECT_TRUE(Checked(preview, "Portrait"));
            QtDriving::Button(preview, "Cancel")->click();
        });
    ASSERT_EQ(CPrintCommand::PRINT_DIALOG_RAN,
              next.Run(pictures, fresh, nullptr, localization.get(), printing));
    // Cancelling the preview without visiting the page setting leaves the setup without a device
    // mode, so there is nothing to release here.
    EXPECT_EQ(0, fresh.bDevModeValid);
    EXPECT_EQ(nullptr, fresh.pDevMode);
}
