#pragma once
// The picture files by name: each extension with its kind, and the file
// dialogs' filters built from them. The program opens and saves the listed
// extensions; the writer also takes ".jpe", as the image library names
// JPEG. A kind's number (EPictureKind) is also its place in the save-as
// dialog's type list (JPEG 1, BMP 2, GIF 3), which lists the kinds in that
// order; the open dialog lists them BMP, JPEG, GIF.

#include "engine/core/PictureProbe.h"

#include <string>

struct SPictureType
{
    const char* m_pcExtension; // lower case, with its dot
    int m_iKind;               // EPictureKind
    bool m_bListed;            // opened and saved by the program, named by its dialogs
};

// The table, ended by a row with a null extension.
extern const SPictureType PICTURE_TYPES[];

// The kind a path's extension names (any case); PICTURE_NONE for another
// extension, or for one not listed unless bAnyWritten.
int PictureKindOfPath(const std::string& kPath, bool bAnyWritten = false);

// The extension a kind is saved with (".jpg", ".bmp", ".gif"); null for
// anything else.
const char* PictureExtensionOf(int iKind);

// The kind's word ("JPEG", "BMP", "GIF"); null for anything else.
const char* PictureWordOf(int iKind);

// The open dialog's filter after its leading text (the language's "Image
// files"): every listed extension, then one filter per kind.
const char* PictureOpenFilterPatterns();
// The save-as dialog's filter: one per kind, in kind order.
const char* PictureSaveFilter();
// The print preview's import filter: BMP and JPEG, by their words.
const char* PictureImportFilter();
