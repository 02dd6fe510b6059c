/*
 * Loads the print-preview library at run time and drives its dialog through function pointers
 * looked up by symbol name. Load must succeed before RunPrintPreview does anything, and it fills
 * either all the pointers or none. Each run constructs a dialog in local storage, passes it the
 * pictures and the settings record, shows it, reads the record back and destroys it.
 */
#include "printpreview/client/HalveskModule.h"

#include <dlfcn.h>

#include <new>

namespace
{
// The exported members by their linkage names (the class's complete-object
// constructor and destructor, and the members a print calls).
constexpr const char* CONSTRUCT = "_ZN16CPrintPreviewDlgC1EP15CKDLocalizationP4CWnd";
constexpr const char* DESTROY = "_ZN16CPrintPreviewDlgD1Ev";
constexpr const char* SET_IMAGE = "_ZN16CPrintPreviewDlg8SetImageEjPN2KD6CImageE";
constexpr const char* SET_PARAMETER = "_ZN16CPrintPreviewDlg12SetParameterEjjl";
constexpr const char* GET_PARAMETER = "_ZN16CPrintPreviewDlg12GetParameterEjjl";
constexpr const char* DO_MODAL = "_ZN16CPrintPreviewDlg7DoModalEv";
} // namespace

CHalveskModule::~CHalveskModule()
{
    Free();
}

bool CHalveskModule::Load(const std::string& path)
{
    Free();
    // dlopen searches the system's library directories for a name without a slash, so such a name
    // is refused.
    if (path.find('/') == std::string::npos)
    {
        m_strError = "not a full path: " + path;
        return false;
    }
    // Once loaded the library stays mapped: its own engine keeps state made
    // once per process (the temporary-file store, the image library) that
    // an unload would strand.
    m_pModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_pModule)
    {
        const char* error = dlerror();
        m_strError = error ? error : "the library cannot be loaded";
        return false;
    }
    struct SSymbol
    {
        const char* name;
        void** target;
    };
    const SSymbol symbols[] = {
        {CONSTRUCT, (void**)&m_pfnConstruct},        {DESTROY, (void**)&m_pfnDestroy},
        {SET_IMAGE, (void**)&m_pfnSetImage},         {SET_PARAMETER, (void**)&m_pfnSetParameter},
        {GET_PARAMETER, (void**)&m_pfnGetParameter}, {DO_MODAL, (void**)&m_pfnDoModal},
    };
    for (const SSymbol& symbol : symbols)
    {
        *symbol.target = dlsym(m_pModule, symbol.name);
        if (!*symbol.target)
        {
            m_strError = std::string("the library has no ") + symbol.name;
            // Undoes a partial lookup, so that IsLoaded never answers true with a pointer missing;
            // the error text survives, as Free does not touch it.
            Free();
            return false;
        }
    }
    m_strError.clear();
    return true;
}

void CHalveskModule::Free()
{
    if (m_pModule)
        dlclose(m_pModule);
    m_pModule = nullptr;
    m_pfnConstruct = nullptr;
    m_pfnDestroy = nullptr;
    m_pfnSetImage = nullptr;
    m_pfnSetParameter = nullptr;
    m_pfnGetParameter = nullptr;
    m_pfnDoModal = nullptr;
}

int CHalveskModule::RunPrintPreview(CKDLocalization* localization, CWnd* parent,
                                    KD::CImage* picture, KD::CImage* selectedArea,
                                    _PRINTER_SETUP& setup)
{
    if (!IsLoaded())
        return -1;
    // The constructor is called as a plain function on raw memory, so the storage must have the
    // class's size and alignment, and the destructor has to be called by hand.
    alignas(CPrintPreviewDlg) unsigned char storage[sizeof(CPrintPreviewDlg)];
    CPrintPreviewDlg* dialog = reinterpret_cast<CPrintPreviewDlg*>(storage);
    m_pfnConstruct(dialog, localization, parent);
    int result = PICTURE_REFUSED;
    if (m_pfnSetImage(dialog, IMAGE_SLOT_FULL, picture))
    {
        if (selectedArea)
            m_pfnSetImage(dialog, IMAGE_SLOT_SELECTED, selectedArea);
        // The record travels as an address in a long, which needs a long as wide as a pointer, as
        // on 64-bit Linux.
        m_pfnSetParameter(dialog, PARAM_PRINTER_SETUP, 0, (long)&setup);
        result = (int)m_pfnDoModal(dialog);
        // The settings live in the dialog, so they must be fetched before it is destroyed.
        m_pfnGetParameter(dialog, PARAM_PRINTER_SETUP, 0, (long)&setup);
    }
    // Reached on the refused path too, since the dialog was constructed either way.
    m_pfnDestroy(dialog);
    return result;
}
