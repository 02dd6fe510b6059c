#pragma once
// The main frame's menus (130 whiteboard, 131 book) and accelerator table
// 124, as the resource script built into the program from frame_menus.txt.
// LoadResourceScript (platform/ui/ResourceScript.h) registers them.

const char* GetFrameResourceScript();
