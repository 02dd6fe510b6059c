#pragma once
// Icons by resource id, as Win32's LoadIcon: the images a module holds under
// the id, one per size, taken together as one icon for a window class or a
// window (Qt then picks the size each place needs: the title bar, the task
// list). An icon, once loaded, lives as long as the program.

#include "platform/ui/ResourceModule.h"

#include <vector>

class CIcon;
typedef const CIcon* HICON;

// The icon of the id in the module (AfxFindResourceHandle's modules when
// hInstance is null); null when it has no image that decodes.
HICON LoadIcon(HINSTANCE hInstance, UINT nIDIcon);
// The pixel sizes of the images the icon holds (width), smallest first.
std::vector<int> GetIconSizes(HICON hIcon);
