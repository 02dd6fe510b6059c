/*
 * Turns a printer setup record into one flat block of bytes for the settings store and rebuilds it
 * from there. Packing appends fields to a growing buffer; unpacking walks the same sequence with a
 * bounds-checked cursor, so the two must change together, along with the version number. Unpacking
 * fills a local record and commits it to the caller's only after the last check has passed.
 * Loading and saving are thin wrappers that join these two halves to the store.
 */
#include "app/shell/PrinterSetupProfile.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr BYTE MAGIC[4] = {'P', 'L', 'P', 'S'};
constexpr uint32_t VERSION = 1;
// Printer names are at most 127 bytes and paper names 63; anything much
// longer is not ours.
constexpr uint32_t MAX_TEXT = 1024;
constexpr int MAX_COPIES = 999;

// Appends the lowest byte first, whatever the machine's own byte order: 1000 (0x3E8) becomes E8 03
// 00 00.
void PutWord(std::vector<BYTE>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((BYTE)(value >> (8 * i)));
}

void PutBytes(std::vector<BYTE>& out, const void* data, size_t size)
{
    PutWord(out, (uint32_t)size);
    out.insert(out.end(), (const BYTE*)data, (const BYTE*)data + size);
}

// Reads the stored form front to back; any read past the end fails it.
class CReader
{
public:
    CReader(const BYTE* data, size_t size) : m_pData(data), m_nSize(size) {}

    bool Word(uint32_t& value)
    {
        // Position never passes the size, so this unsigned subtraction cannot wrap; adding to the
        // position instead could overflow for large lengths.
        if (m_nSize - m_nAt < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= (uint32_t)m_pData[m_nAt + i] << (8 * i);
        m_nAt += 4;
        return true;
    }
    bool Number(int& value)
    {
        uint32_t word = 0;
        if (!Word(word))
            return false;
        // Going through the signed 32-bit type restores negatives: FF FF FF FF reads back as -1.
        value = (int)(int32_t)word;
        return true;
    }
    // Hands out a pointer into the caller's buffer, not a copy, so it is valid only as long as
    // that buffer. A failure may leave the cursor past the length word, so reading must stop
    // there.
    bool Bytes(const BYTE*& bytes, uint32_t& size, uint32_t limit)
    {
        if (!Word(size) || size > limit || m_nSize - m_nAt < size)
            return false;
        bytes = m_pData + m_nAt;
        m_nAt += size;
        return true;
    }
    bool Text(std::string& text)
    {
        const BYTE* bytes = nullptr;
        uint32_t size = 0;
        if (!Bytes(bytes, size, MAX_TEXT))
            return false;
        text.assign((const char*)bytes, size);
        return text.find('\0') == std::string::npos;
    }
    bool AtEnd() const { return m_nAt == m_nSize; }

private:
    const BYTE* m_pData;
    size_t m_nSize;
    size_t m_nAt = 0;
};
} // namespace

std::vector<BYTE> PackPrinterSetup(const _PRINTER_SETUP& setup)
{
    std::vector<BYTE> out;
    // The empty result is the failure signal that SavePrinterSetup tests for.
    if (setup.bDevModeValid != 1 || !setup.pDevMode)
        return out;
    out.insert(out.end(), MAGIC, MAGIC + 4);
    PutWord(out, VERSION);
    for (int number : {setup.nCopies, setup.nPrintArea, setup.nOrientation, setup.nScaling,
                       setup.nReserved1, setup.nReserved2, setup.nReserved3})
        PutWord(out, (uint32_t)number);
    for (const std::string* text :
         {&setup.strPrinterName, &setup.strPaperSize, &setup.strPaperSource})
        PutBytes(out, text->data(), text->size());
    PutBytes(out, setup.pDevMode, DevModeBytes(setup.pDevMode));
    return out;
}

bool UnpackPrinterSetup(const BYTE* data, size_t size, _PRINTER_SETUP& setup)
{
    // The size is tested before memcmp so that a short buffer is not read past its end.
    if (!data || size < sizeof(MAGIC) || memcmp(data, MAGIC, sizeof(MAGIC)) != 0)
        return false;
    CReader reader(data + sizeof(MAGIC), size - sizeof(MAGIC));
    uint32_t version = 0;
    if (!reader.Word(version) || version != VERSION)
        return false;
    _PRINTER_SETUP read;
    // Same order as the list in PackPrinterSetup; the stored form carries no field names to tell
    // them apart.
    int* numbers[] = {&read.nCopies,    &read.nPrintArea, &read.nOrientation, &read.nScaling,
                      &read.nReserved1, &read.nReserved2, &read.nReserved3};
    for (int* number : numbers)
    {
        if (!reader.Number(*number))
            return false;
    }
    if (read.nCopies < 1 || read.nCopies > MAX_COPIES ||
        (read.nPrintArea != PRINT_AREA_ALL && read.nPrintArea != PRINT_AREA_SELECTED) ||
        read.nOrientation < 0 || read.nOrientation > DMORIENT_LANDSCAPE ||
        read.nScaling < SCALING_OFF || read.nScaling > SCALING_FULL_SIZE_PHOTO)
        return false;
    if (!reader.Text(read.strPrinterName) || !reader.Text(read.strPaperSize) ||
        !reader.Text(read.strPaperSource))
        return false;
    const BYTE* block = nullptr;
    uint32_t blockSize = 0;
    // The limit leaves room for the largest driver part a 16-bit dmDriverExtra can state. AtEnd
    // must come after Bytes, which moves the cursor; one trailing byte is enough to refuse the
    // record.
    if (!reader.Bytes(block, blockSize, 0xFFFF + sizeof(DEVMODE)) || !reader.AtEnd() ||
        !DevModeIsWellFormed(block, blockSize))
        return false;
    // A copy of exactly dmSize + dmDriverExtra bytes, as every copy is.
    DEVMODE* copy = (DEVMODE*)calloc(1, blockSize);
    if (!copy)
        return false;
    memcpy(copy, block, blockSize);
    // Nothing can fail from here on. The old device mode is released before the assignment
    // overwrites its pointer.
    PrinterSetupRelease(setup);
    setup = read;
    setup.pDevMode = copy;
    setup.bDevModeValid = 1;
    return true;
}

bool LoadPrinterSetup(CSettingsStore& profile, _PRINTER_SETUP& setup)
{
    std::vector<BYTE> stored;
    return profile.GetBinary(PRINTER_SETUP_SECTION, PRINTER_SETUP_VALUE, stored) &&
           UnpackPrinterSetup(stored.data(), stored.size(), setup);
}

LONG SavePrinterSetup(CSettingsStore& profile, const _PRINTER_SETUP& setup)
{
    const std::vector<BYTE> packed = PackPrinterSetup(setup);
    if (packed.empty())
        return ERROR_INVALID_DATA;
    return profile.WriteBinary(PRINTER_SETUP_SECTION, PRINTER_SETUP_VALUE, packed.data(),
                               packed.size());
}
